#include "vemra/platform/imaging/detail/ImageFile.h"

#include <algorithm>
#include <array>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/Codecs.h"

namespace VemraDX::platform::detail {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<std::uint8_t>;

constexpr std::uint64_t MaxFileSize = std::uint64_t{1} << 30;

std::string_view AsText(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads integers of either byte order. What lies beyond the end reads as 0.
struct Numbers {
  std::uint32_t At(std::uint64_t position, unsigned size) const {
    if (position + size > bytes.size()) return 0;
    std::uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
      value =
          value << 8 | bytes[static_cast<std::size_t>(position) + (bigEndian ? i : size - 1 - i)];
    }
    return value;
  }

  Bytes bytes;
  bool bigEndian = true;
};

// A tag's entry in the first directory of a TIFF structure: its tag, type, count and value.
std::optional<Numbers> FindEntry(Bytes tiff, unsigned tag) {
  constexpr unsigned EntrySize = 12;
  const Numbers numbers{tiff, AsText(tiff).starts_with("MM")};
  const std::uint64_t directory = numbers.At(4, 4);
  for (unsigned i = 0; i < numbers.At(directory, 2); ++i) {
    const std::uint64_t entry = directory + 2 + std::uint64_t{i} * EntrySize;
    if (entry + EntrySize > tiff.size()) break;
    if (numbers.At(entry, 2) != tag) continue;
    return Numbers{tiff.subspan(static_cast<std::size_t>(entry), EntrySize), numbers.bigEndian};
  }
  return std::nullopt;
}

std::optional<std::uint16_t> SingleShortOf(const Numbers& entry) {
  constexpr unsigned ShortType = 3;
  if (entry.At(2, 2) != ShortType || entry.At(4, 4) != 1) return std::nullopt;
  return static_cast<std::uint16_t>(entry.At(8, 2));
}

void SetToOne(const Numbers& entry) {
  const auto one = entry.bigEndian ? "\0\3\0\0\0\1\0\1\0\0"sv : "\3\0\1\0\0\0\1\0\0\0"sv;
  std::ranges::copy(one, &entry.bytes[2]);
}

// Finds the orientation, and hides it from the codec.
std::optional<std::uint16_t> TakeOrientation(Bytes tiff) {
  constexpr unsigned OrientationTag = 274;
  const auto entry = FindEntry(tiff, OrientationTag);
  if (!entry) return std::nullopt;
  const auto orientation = SingleShortOf(*entry);
  SetToOne(*entry);
  return orientation;
}

// The codec premultiplies straight colours but not straight greys. Told that the alpha is an
// associated one, it passes both on as they are stored.
bool TakeStraightAlpha(Bytes tiff) {
  constexpr unsigned ExtraSamplesTag = 338;
  constexpr std::uint16_t UnassociatedAlpha = 2;
  const auto entry = FindEntry(tiff, ExtraSamplesTag);
  if (!entry || SingleShortOf(*entry) != UnassociatedAlpha) return false;
  SetToOne(*entry);
  return true;
}

// Each of these looks through one format's structure, and answers whether its end is there.

bool InspectJpeg(ImageFile& file) {
  constexpr unsigned App1 = 0xE1;
  constexpr unsigned StartOfScan = 0xDA;
  // Huffman coding spends a bit or more on each block of 64 samples, and there is a sample for at
  // least every two pixels. The codec would make up whatever else a header claims.
  constexpr std::uint64_t MaxPixelsPerByte = 1024;
  // Arithmetic coding may leave out the end of its data where it would decode as zeros, which
  // carry on what came before: a mostly blank page may end its data after its first marks, and
  // nothing tells such a file from one cut short. So it may claim this many pixels more.
  constexpr std::uint64_t ArithmeticAllowance = std::uint64_t{1} << 24;
  // Only the frame types below are bounded, and the codec decodes no others.
  file.maxPixels = 0;
  const Bytes bytes = file.bytes;
  const Numbers numbers{bytes};
  for (std::size_t at = 2; at + 4 <= bytes.size();) {
    const unsigned marker = bytes[at + 1];
    if (bytes[at] != 0xFF || marker == 0xFF || marker == 0) {
      ++at;  // Padding between segments.
      continue;
    }
    if (marker == StartOfScan) return AsText(bytes).find("\xFF\xD9", at) != std::string_view::npos;
    const Bytes segment =
        bytes.subspan(at, std::min<std::size_t>(2 + numbers.At(at + 2, 2), bytes.size() - at));
    if (marker == App1 && !file.orientation && AsText(segment).find("Exif\0\0"sv) == 4) {
      file.orientationPath = L"/app1/ifd/{ushort=274}";
      file.orientation = TakeOrientation(segment.subspan(10));
    }
    const bool startsHuffmanFrame = marker >= 0xC0 && marker <= 0xC2;
    const bool startsArithmeticFrame = marker == 0xC9 || marker == 0xCA;
    if (startsHuffmanFrame || startsArithmeticFrame) {
      file.maxPixels =
          MaxPixelsPerByte * bytes.size() + (startsArithmeticFrame ? ArithmeticAllowance : 0);
    }
    at += segment.size();
  }
  return false;
}

// The bits of one pixel, by the header's depth and colour type.
std::uint64_t PngBitsPerPixel(const Numbers& numbers) {
  constexpr unsigned ChannelsByColourType[] = {1, 1, 3, 1, 2, 1, 4};
  const unsigned colourType = numbers.At(25, 1);
  const unsigned channels =
      colourType < std::size(ChannelsByColourType) ? ChannelsByColourType[colourType] : 1;
  return std::max(1U, numbers.At(24, 1) * channels);
}

bool InspectPng(ImageFile& file) {
  constexpr std::uint32_t DataChunk = 0x49444154;  // "IDAT"
  constexpr std::uint32_t EndChunk = 0x49454E44;   // "IEND"
  // Deflate makes at most 1032 bytes of one.
  constexpr std::uint64_t MaxExpansion = 1032;
  const Numbers numbers{file.bytes};
  std::uint64_t dataBytes = 0;
  for (std::uint64_t at = 8; at < file.bytes.size(); at += 12 + std::uint64_t{numbers.At(at, 4)}) {
    const std::uint32_t type = numbers.At(at + 4, 4);
    if (type == DataChunk) dataBytes += numbers.At(at, 4);
    if (type != EndChunk) continue;
    file.maxPixels = MaxExpansion * dataBytes * 8 / PngBitsPerPixel(numbers);
    file.needsEveryRow = true;
    return true;
  }
  return false;
}

// Run-length data ends with an escape of its own, or else with its last row. The codec leaves the
// pixels that the data does not reach transparent, and cannot tell a file that is cut off. Past
// the end of the last row it reads nothing more, so neither does this.
bool RunLengthDataIsWhole(Bytes data, unsigned bitsPerPixel, std::uint64_t width,
                          std::uint64_t height) {
  enum : unsigned { EndOfLine, EndOfBitmap, Delta };
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::size_t at = 0;
  const auto hasEveryRow = [&] { return y >= height || (y + 1 == height && x >= width); };
  while (at + 2 <= data.size() && !hasEveryRow()) {
    const unsigned count = data[at];
    const unsigned code = data[at + 1];
    at += 2;
    if (count > 0) {
      x += count;
    } else if (code == EndOfLine) {
      x = 0;
      ++y;
    } else if (code == EndOfBitmap) {
      return true;
    } else if (code == Delta) {
      if (at + 2 > data.size()) return false;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      x += code;
      at += (code * bitsPerPixel + 15) / 16 * 2;  // The pixels are padded to whole 16-bit words.
    }
  }
  return at <= data.size() && hasEveryRow();
}

// Whether the pixels of uncompressed rows, each padded to whole 32-bit words, end within the file.
bool UncompressedRowsAreWhole(const ImageFile& file, std::uint64_t dataAt, std::uint64_t width,
                              std::uint64_t bitsPerPixel, std::uint64_t rows) {
  const std::uint64_t rowBits = width * bitsPerPixel;
  const double end = static_cast<double>(dataAt) +
                     static_cast<double>((rowBits + 31) / 32 * 4) * static_cast<double>(rows);
  return end <= static_cast<double>(file.bytes.size());
}

bool InspectBmp(ImageFile& file) {
  constexpr unsigned RunLength8 = 1;
  constexpr unsigned RunLength4 = 2;
  constexpr unsigned CoreHeaderSize = 12;
  const Numbers numbers{file.bytes, false};
  const std::uint32_t headerSize = numbers.At(14, 4);
  // The codec allocates the header and the palette by the sizes that they claim, before it reads
  // on. Both lie between the file header and the pixels.
  const std::uint64_t colours = headerSize >= 40 ? numbers.At(46, 4) : 0;
  const std::uint64_t paletteBytes = colours * (headerSize == CoreHeaderSize ? 3 : 4);
  if (headerSize < CoreHeaderSize ||
      14 + std::uint64_t{headerSize} + paletteBytes >
          std::min<std::uint64_t>(numbers.At(10, 4), file.bytes.size())) {
    throw Exception(WINCODEC_ERR_BADIMAGE, "The image's header or palette does not fit its file");
  }
  if (headerSize == CoreHeaderSize) {
    // The oldest header: 16-bit sides, a height whose sign gives the order of the rows, and
    // never any compression. Its declared length is as unreliable as in the others.
    const std::int64_t rows = std::abs(std::int64_t{static_cast<std::int16_t>(numbers.At(20, 2))});
    return UncompressedRowsAreWhole(file, numbers.At(10, 4), numbers.At(18, 2), numbers.At(24, 2),
                                    static_cast<std::uint64_t>(rows));
  }
  const bool hasCompressionField = headerSize >= 40;
  const unsigned compression = numbers.At(30, 4);
  const std::int64_t rows = std::abs(std::int64_t{static_cast<std::int32_t>(numbers.At(22, 4))});
  const bool isLengthWhole = numbers.At(2, 4) <= file.bytes.size();
  if (hasCompressionField && (compression == RunLength8 || compression == RunLength4)) {
    const std::size_t dataAt = std::min<std::size_t>(numbers.At(10, 4), file.bytes.size());
    // Common encoders write every row, its pixels in runs of at most 255 for two bytes: 127.5
    // pixels a byte. One that closed each blank row with its two-byte escape at once would still
    // stay within this bound for rows of up to 8,192 pixels. Only delta escapes and an early end
    // of the bitmap can skip more, so a small file claiming a huge picture relies on them, and
    // the codec would spend time and memory on pixels that the file does not hold.
    constexpr std::uint64_t MaxPixelsPerByte = 4096;
    file.maxPixels = MaxPixelsPerByte * (file.bytes.size() - dataAt);
    return isLengthWhole &&
           RunLengthDataIsWhole(Bytes(file.bytes).subspan(dataAt),
                                compression == RunLength8 ? 8 : 4, numbers.At(18, 4),
                                static_cast<std::uint64_t>(rows));
  }
  const bool isUncompressed = hasCompressionField && compression % 3 == 0;
  if (!isUncompressed) return isLengthWhole;
  // The declared length is often wrong or 0, and here the true one can be worked out.
  return UncompressedRowsAreWhole(file, numbers.At(10, 4), numbers.At(18, 4), numbers.At(28, 2),
                                  static_cast<std::uint64_t>(rows));
}

bool InspectGif(ImageFile& file) {
  // A code has two bits or more, and stands for 4096 pixels at most.
  constexpr std::uint64_t MaxPixelsPerByte = 4096 * 8 / 2;
  file.maxPixels = MaxPixelsPerByte * file.bytes.size();
  const Numbers numbers{file.bytes, false};
  const auto paletteSize = [&](std::size_t flagsAt) {
    const unsigned flags = numbers.At(flagsAt, 1);
    return (flags & 0x80) != 0 ? 6U << (flags & 7) : 0;
  };
  // Only the first frame is shown, so only that has to be whole.
  for (std::size_t at = 13 + paletteSize(10); at < file.bytes.size();) {
    const bool isFrame = file.bytes[at] == ',';
    at += isFrame ? 11 + paletteSize(at + 9) : 2;
    while (numbers.At(at, 1) != 0) at += 1 + numbers.At(at, 1);
    if (++at <= file.bytes.size() && isFrame) return true;
  }
  return false;
}

bool InspectTiff(ImageFile& file) {
  file.orientationPath = L"/ifd/{ushort=274}";
  file.orientation = TakeOrientation(file.bytes);
  file.isPremultiplied = !TakeStraightAlpha(file.bytes);
  return true;  // The codec checks each strip as it goes.
}

struct Format {
  std::string_view signature;
  const Codec* codec;
  bool (*inspect)(ImageFile&);
};

constexpr Format Formats[] = {
    {"\xFF\xD8\xFF"sv, &JpegCodec, InspectJpeg},
    {"\x89PNG\r\n\x1A\n"sv, &PngCodec, InspectPng},
    {"BM"sv, &BmpCodec, InspectBmp},
    {"GIF8"sv, &GifCodec, InspectGif},
    {"II*\0"sv, &TiffCodec, InspectTiff},
    {"MM\0*"sv, &TiffCodec, InspectTiff},
};

const Format& FormatOf(IRandomAccessStream& stream) {
  std::array<std::uint8_t, 8> start{};
  const std::size_t count = ReadFully(stream, 0, start);
  for (const Format& format : Formats) {
    if (AsText(Bytes(start).first(count)).starts_with(format.signature)) return format;
  }
  throw Exception(WINCODEC_ERR_COMPONENTNOTFOUND,
                  "The content is not a JPEG, PNG, BMP, GIF or TIFF image");
}

}  // namespace

ImageFile ReadImageFile(IRandomAccessStream& stream) {
  const Format& format = FormatOf(stream);
  const std::uint64_t size = stream.Size();
  if (size > MaxFileSize) {
    throw Exception(WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "The image file is larger than 1 GiB");
  }
  ImageFile file{format.codec, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
  file.bytes.resize(ReadFully(stream, 0, file.bytes));
  if (!format.inspect(file)) throw Exception(WINCODEC_ERR_BADIMAGE, "The image file is cut off");
  return file;
}

}  // namespace VemraDX::platform::detail

namespace VemraDX::platform::detail {

void ExpectSameSize(SizeU found, SizeU opened) {
  if (found != opened) {
    throw Exception(WINCODEC_ERR_BADIMAGE, "The image has changed since it was opened");
  }
}

}  // namespace VemraDX::platform::detail
