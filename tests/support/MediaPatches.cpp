/*
 * Overwrites header fields of MP4, WebM and WAV files held in memory, so that they claim something
 * other than their data holds. In an MP4, FindBoxes walks the nested boxes by type and gives
 * offsets, at which Put16 and Put32 write big-endian fields; WebM and WAV are patched where Find
 * first meets a byte pattern. Only ClaimH264Size can change the file's length: Resized decodes and
 * re-encodes the sequence parameter set, and the sizes of the boxes around it are then corrected.
 */
#include "support/MediaPatches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VemraDX::test {
namespace {

std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("The file ends inside a box");
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// Where the boxes inside a box begin, after its own fields.
std::size_t ChildrenOf(const Bytes& bytes, std::size_t box) {
  const std::string_view type(reinterpret_cast<const char*>(&bytes[box + 4]), 4);
  // After the 8-byte header, stsd has 4 bytes of version and flags and a 4-byte entry count, and
  // avc1 has 78 bytes of fixed fields.
  if (type == "stsd") return box + 16;
  if (type == "avc1") return box + 86;
  return box + 8;
}

// The offsets of the boxes along `path`, the first of each type.
std::vector<std::size_t> FindBoxes(const Bytes& bytes,
                                   std::initializer_list<std::string_view> path) {
  std::vector<std::size_t> found;
  std::size_t begin = 0, end = bytes.size();
  // Each turn narrows the search to the inside of the box just found, so the offsets run from the
  // outermost box to the innermost.
  for (const std::string_view type : path) {
    std::size_t at = begin;
    while (at + 8 <= end &&
           std::string_view(reinterpret_cast<const char*>(&bytes[at + 4]), 4) != type) {
      const std::uint32_t size = Get32(bytes, at);
      // A size of 0 would keep the loop on the same box for good, and 1 announces a 64-bit size,
      // which is not read here.
      if (size < 8) throw std::runtime_error("A box has no size");
      at += size;
    }
    if (at + 8 > end) throw std::runtime_error("The file has no box " + std::string(type));
    found.push_back(at);
    begin = ChildrenOf(bytes, at);
    end = at + Get32(bytes, at);
  }
  return found;
}

// Reads from the highest bit of each byte down. It refers to the bytes without copying them, so
// they must outlive it.
class BitReader {
 public:
  explicit BitReader(const Bytes& bytes) : bytes(bytes) {}
  std::uint32_t Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++at) {
      if (at / 8 >= bytes.size()) throw std::runtime_error("The header ends early");
      value = value << 1 | ((bytes[at / 8] >> (7 - at % 8)) & 1);
    }
    return value;
  }
  // Counts zeros up to the first 1, then reads as many bits again. For 00101 that is two zeros and
  // the bits 01, giving 3 + 1 = 4.
  std::uint32_t Golomb() {
    int zeros = 0;
    while (Bits(1) == 0) ++zeros;
    return (1U << zeros) - 1 + Bits(zeros);
  }
  std::size_t Position() const { return at; }

 private:
  const Bytes& bytes;
  std::size_t at = 0;
};

class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++at) {
      // A fresh zero byte starts at each byte boundary, so an unfinished last byte is padded with
      // zeros.
      if (at % 8 == 0) bytes.push_back(0);
      bytes.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (7 - at % 8));
    }
  }
  void Golomb(std::uint32_t value) {
    // The reverse of BitReader::Golomb: 4 is written as 5, binary 101, behind two zeros.
    const int length = std::bit_width(value + 1);
    Bits(0, length - 1);
    Bits(value + 1, length);
  }
  Bytes bytes;

 private:
  std::size_t at = 0;
};

// Drops the 3 that H.264 puts after two zero bytes, so the bit positions in the header come out
// right: 0 0 3 1 becomes 0 0 1.
Bytes Unescaped(const Bytes& nal) {
  Bytes rbsp;
  for (std::size_t i = 0; i < nal.size(); ++i) {
    if (i >= 2 && nal[i] == 3 && nal[i - 1] == 0 && nal[i - 2] == 0) continue;
    rbsp.push_back(nal[i]);
  }
  return rbsp;
}

Bytes Escaped(const Bytes& rbsp) {
  Bytes nal;
  for (const std::uint8_t byte : rbsp) {
    // Looks at the output rather than the input, so that an inserted 3 ends the run of zeros.
    if (nal.size() >= 2 && byte <= 3 && nal.end()[-1] == 0 && nal.end()[-2] == 0) nal.push_back(3);
    nal.push_back(byte);
  }
  return nal;
}

// A sequence parameter set (without its NAL header) with another size in macroblocks.
Bytes Resized(const Bytes& sps, SizeU size) {
  const Bytes rbsp = Unescaped(sps);
  BitReader in(rbsp);
  BitWriter out;
  const auto copyBits = [&](int count) { out.Bits(in.Bits(count), count); };
  const auto copyGolomb = [&] { out.Golomb(in.Golomb()); };
  const std::uint32_t profile = in.Bits(8);
  out.Bits(profile, 8);
  copyBits(16);  // Constraints and level.
  copyGolomb();  // Its number.
  constexpr std::array highProfiles{100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
  // Only these profiles carry the chroma format, bit depths and scaling flag at this point;
  // reading them for another profile would misplace every later field.
  if (std::ranges::find(highProfiles, profile) != highProfiles.end()) {
    const std::uint32_t chroma = in.Golomb();
    out.Golomb(chroma);
    if (chroma == 3) copyBits(1);
    copyGolomb();
    copyGolomb();
    copyBits(1);
    if (in.Bits(1) != 0) throw std::runtime_error("The header has scaling matrices");
    out.Bits(0, 1);
  }
  copyGolomb();  // Frame number size.
  const std::uint32_t order = in.Golomb();
  out.Golomb(order);
  // Order type 0 has one more field and type 2 has none. Type 1 has a list that is not parsed, so
  // it is refused.
  if (order == 0) copyGolomb();
  if (order == 1) throw std::runtime_error("The header counts frames in cycles");
  copyGolomb();  // References.
  copyBits(1);
  // The old width and height are read and dropped. The new ones are stored in macroblocks less
  // one, so 1920 becomes 119. Their codes vary in length, which is why the rest is copied bit by
  // bit.
  in.Golomb();
  in.Golomb();
  out.Golomb(size.width / 16 - 1);
  out.Golomb(size.height / 16 - 1);
  while (in.Position() < rbsp.size() * 8) copyBits(1);
  return Escaped(out.bytes);
}

std::size_t Find(const Bytes& bytes, std::initializer_list<std::uint8_t> pattern) {
  const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  if (found == bytes.end()) throw std::runtime_error("The file lacks what is to be changed");
  return static_cast<std::size_t>(found - bytes.begin());
}

}  // namespace

void ClaimH264Size(Bytes& mp4, SizeU size) {
  const auto boxes =
      FindBoxes(mp4, {"moov", "trak", "mdia", "minf", "stbl", "stsd", "avc1", "avcC"});
  // The insertion below moves whatever follows it. With the media data in front of the index, the
  // chunk offsets stay right.
  if (FindBoxes(mp4, {"mdat"})[0] > boxes[0]) throw std::runtime_error("The index comes first");
  const std::size_t config = boxes.back() + 8;
  const std::size_t spsAt = config + 8;
  // This length includes the NAL header byte, which stays in place; hence the + 1 at the start of
  // the range and in the new length.
  const std::size_t spsLength = std::uint32_t{mp4[config + 6]} << 8 | mp4[config + 7];
  const Bytes resized =
      Resized(Bytes(mp4.begin() + spsAt + 1, mp4.begin() + spsAt + spsLength), size);
  // Negative when the new set is shorter: the unsigned difference wraps and the cast recovers the
  // sign.
  const auto growth = static_cast<std::int64_t>(resized.size() + 1 - spsLength);
  mp4.erase(mp4.begin() + spsAt + 1, mp4.begin() + spsAt + spsLength);
  mp4.insert(mp4.begin() + spsAt + 1, resized.begin(), resized.end());
  Put16(mp4, config + 6, resized.size() + 1);
  // All these boxes enclose the set and begin before it, so their offsets still hold and each size
  // changes by the same amount.
  for (const std::size_t box : boxes) Put32(mp4, box, Get32(mp4, box) + growth);
  const std::size_t entry = boxes[boxes.size() - 2];
  // The sample entry states the picture size a second time, in pixels.
  Put16(mp4, entry + 32, size.width);
  Put16(mp4, entry + 34, size.height);
}

void ClaimVp9Size(Bytes& webm, SizeU size) {
  // A shown key frame of profile 0, then the frame's sync code.
  const std::size_t frame = Find(webm, {0x82, 0x49, 0x83, 0x42});
  // Four bits of colour follow it, then the width and height less one, 16 bits each.
  const std::uint64_t fields = (std::uint64_t{size.width} - 1) << 16 | (size.height - 1);
  // The fields begin 36 bits after the pattern's start, in the middle of a byte, so they are set
  // bit by bit to spare their neighbours. For a pattern at byte 100 that is bit 836, halfway
  // through byte 104.
  for (int bit = 0; bit < 32; ++bit) {
    const std::size_t at = frame * 8 + 36 + bit;
    const auto mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
    if ((fields >> (31 - bit)) & 1) {
      webm[at / 8] |= mask;
    } else {
      webm[at / 8] &= static_cast<std::uint8_t>(~mask);
    }
  }
}

void ClaimSampleCount(Bytes& mp4, std::uint32_t samples) {
  // Offsets count from the start of the box, so 12 is the first field after its header, version
  // and flags.
  const auto field = [&](const char* box, std::size_t offset, std::uint32_t value) {
    const std::size_t at = FindBoxes(mp4, {"moov", "trak", "mdia", "minf", "stbl", box}).back();
    Put32(mp4, at + offset, value);
  };
  field("stsz", 12, 1);  // One byte each, so no table is needed.
  field("stsz", 16, samples);
  field("stsc", 12, 1);
  field("stsc", 20, samples);
  // One run covers all the samples, with the duration that the first entry already had.
  field("stts", 12, 1);
  field("stts", 16, samples);
}

// Only the count changes; the table and the box size stay as they were.
void ClaimTimeOffsets(Bytes& mp4, std::uint32_t entries) {
  Put32(mp4, FindBoxes(mp4, {"moov", "trak", "mdia", "minf", "stbl", "ctts"}).back() + 12, entries);
}

void ClaimFragmentSampleCount(Bytes& mp4, std::uint32_t samples) {
  Put32(mp4, FindBoxes(mp4, {"moof", "traf", "trun"}).back() + 12, samples);
}

void ZeroMediaData(Bytes& mp4) {
  const std::size_t data = FindBoxes(mp4, {"mdat"})[0];
  // The 8-byte box header is kept, so the boxes can still be walked.
  std::fill(mp4.begin() + data + 8, mp4.begin() + data + Get32(mp4, data), 0);
}

void ClaimTextBytes(Bytes& wav, std::uint32_t bytes) {
  const std::size_t at = Find(wav, {'L', 'I', 'S', 'T'}) + 4;
  // RIFF numbers are little-endian, so Put32 would write this one backwards.
  for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
}

void ClaimDuration(Bytes& webm, double milliseconds) {
  // The element's number, then its length: an 8-byte float.
  const std::size_t at = Find(webm, {0x44, 0x89, 0x88}) + 3;
  const auto bits = std::bit_cast<std::uint64_t>(milliseconds);
  // The float is stored big-endian, so its upper half goes first.
  Put32(webm, at, static_cast<std::uint32_t>(bits >> 32));
  Put32(webm, at + 4, static_cast<std::uint32_t>(bits));
}

}  // namespace VemraDX::test
