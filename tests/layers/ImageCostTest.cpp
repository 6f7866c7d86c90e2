// What a small image file may cost: no more than its bytes can hold, in every format and encoding.

#include <algorithm>
#include <cstring>
#include <tuple>

#include "support/Expect.h"
#include "support/PeakMemory.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/layers/DXImageSource.h"

namespace VemraDX::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Well under what the picture that the files below claim would take: 16000 x 16000 x 4 bytes.
constexpr double MostMegabytes = 100;
// 16000 is 0x3E80, so it fits the two-byte sides of JPEG, GIF and old BMP files as well as the
// four-byte ones of the rest.
constexpr std::uint32_t Huge = 16000;

// Writes the low `size` bytes of `value` in the byte order asked for and drops any higher ones.
// Writing past the end throws, so a wrong offset ends the test instead of growing the file.
void Put(Bytes& bytes, std::size_t at, std::uint32_t value, unsigned size, bool bigEndian) {
  for (unsigned i = 0; i < size; ++i) {
    // The product is taken before the shift. 16000 in two bytes becomes 3E 80 in big-endian order
    // and 80 3E in little-endian order.
    bytes.at(at + i) = static_cast<std::uint8_t>(value >> 8 * (bigEndian ? size - 1 - i : i));
  }
}

// Reads back what Put writes, for fields of one to four bytes, and also throws past the end.
std::uint32_t Get(const Bytes& bytes, std::size_t at, unsigned size, bool bigEndian) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    // The byte is made unsigned and 32 bits wide first, because as an int a top byte of 0x80 or
    // more would reach the sign bit.
    value |= std::uint32_t{bytes.at(at + i)} << 8 * (bigEndian ? size - 1 - i : i);
  }
  return value;
}

// Each of these changes the fields of one format, as a damaged or hostile file would have them.

// The sides in every frame header; `frame` may also give the frame another type.
Bytes JpegSides(Bytes jpeg, std::uint32_t width, std::uint32_t height, int frame = -1) {
  // Starts behind the two-byte start marker and steps from segment to segment. A length counts its
  // own two bytes but not the marker's, so a segment at 2 with length 16 is followed by one at 20.
  // The bound keeps the last byte written, at + 8, inside the file.
  for (std::size_t at = 2; at + 9 < jpeg.size(); at += 2 + Get(jpeg, at + 2, 2, true)) {
    const std::uint8_t marker = jpeg[at + 1];
    // Coded data follows the scan header and has no segment lengths to step by, so the walk must
    // end here.
    if (marker == 0xDA) break;
    // C4 and CC lie among the frame markers but hold Huffman tables and arithmetic coding
    // conditions, which have no sides to change.
    const bool isFrame = (marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xCC;
    if (!isFrame) continue;
    // 0xC1 declares an extended sequential frame, whose Huffman coding also covers what a baseline
    // file contains, so the coded data can stay as it is.
    if (frame >= 0) jpeg[at + 1] = static_cast<std::uint8_t>(frame);
    // The sample precision takes the byte at + 4. Height comes before width in a frame header.
    Put(jpeg, at + 5, height, 2, true);
    Put(jpeg, at + 7, width, 2, true);
  }
  return jpeg;
}

// A field of the header chunk, with the checksum that goes with it.
Bytes PngHeader(Bytes png, std::size_t at, std::uint32_t value) {
  // The signature takes 8 bytes and the chunk length 4, so the type starts at 12. The 13 bytes of
  // header data run from 16 to 28, and the checksum follows at 29.
  constexpr std::size_t TypeAt = 12, ChecksumAt = 29;
  Put(png, at, value, 4, true);
  // The checksum covers the type and the data but not the length, so it must be computed after the
  // new value is in place. With a stale one the file could be refused for its checksum before its
  // sides matter.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = TypeAt; i < ChecksumAt; ++i) {
    crc ^= png[i];
    // One step of the bit-reversed CRC-32. The subtraction gives a mask of all ones when the
    // lowest bit is set and zero otherwise, so the polynomial goes in just for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320U & (0U - (crc & 1)));
  }
  Put(png, ChecksumAt, ~crc, 4, true);
  return png;
}

// Width is at 16 and height at 20. Each call renews the checksum, so the one left by the outer
// call covers both changes.
Bytes PngSides(Bytes png) {
  return PngHeader(PngHeader(std::move(png), 16, Huge), 20, Huge);
}

// The logical screen and the first frame.
Bytes GifSides(Bytes gif) {
  for (const std::size_t at : {6, 8}) Put(gif, at, Huge, 2, false);
  // Six bytes of signature and seven of screen descriptor come before offset 13. A comma
  // introduces a frame. If there is none, the index is the file's size and the writes below throw.
  const auto frame = std::ranges::find(gif.begin() + 13, gif.end(), ',');
  const auto at = static_cast<std::size_t>(frame - gif.begin());
  // The frame's left and top positions lie between the comma and its sides, at + 1 and at + 3, and
  // stay unchanged.
  for (const std::size_t side : {at + 5, at + 7}) Put(gif, side, Huge, 2, false);
  return gif;
}

// Takes its own copy, so calls can be nested to change several fields and the caller's file stays
// intact. The GIF case below uses it too, since GIF fields have the same byte order.
Bytes BmpField(Bytes bmp, std::size_t at, std::uint32_t value, unsigned size = 4) {
  Put(bmp, at, value, size, false);
  return bmp;
}

// The header size at 14 tells the two layouts apart. The 12-byte header has two-byte sides at 18
// and 20, while the longer ones have four-byte sides at 18 and 22.
Bytes BmpSides(Bytes bmp) {
  if (bmp[14] == 12) return BmpField(BmpField(std::move(bmp), 18, Huge, 2), 20, Huge, 2);
  return BmpField(BmpField(std::move(bmp), 18, Huge), 22, Huge);
}

// The value (or the count) of a tag in the first directory.
Bytes TiffField(Bytes tiff, unsigned tag, std::uint32_t value, bool count = false) {
  // A TIFF file starts with MM for big-endian or II for little-endian, and every field in it
  // follows that order.
  const bool bigEndian = tiff[0] == 'M';
  const std::uint32_t directory = Get(tiff, 4, 4, bigEndian);
  for (std::uint32_t i = 0; i < Get(tiff, directory, 2, bigEndian); ++i) {
    // The directory starts with a two-byte count of entries. Each entry then takes 12 bytes: tag
    // 2, type 2, count 4, and 4 for the value or the offset of values that do not fit there.
    const std::size_t entry = directory + 2 + 12 * std::size_t{i};
    if (Get(tiff, entry, 2, bigEndian) != tag) continue;
    // Type 3 is a two-byte number, kept in the first half of the value's four bytes. Writing 16000
    // as four big-endian bytes, 00 00 3E 80, would make a reader see 0.
    const bool isShort = Get(tiff, entry + 2, 2, bigEndian) == 3;
    if (count) {
      Put(tiff, entry + 4, value, 4, bigEndian);
    } else {
      // A value too large for a two-byte field is cut to its low 16 bits, so 0xFFFFFFF0 is stored
      // as 0xFFF0.
      Put(tiff, entry + 8, value, isShort ? 2 : 4, bigEndian);
    }
    return tiff;
  }
  // Without this a test would go on with an unchanged file and measure nothing.
  throw std::runtime_error("The TIFF file has no tag " + std::to_string(tag));
}

// Tags 256 and 257 are width and height. The strip or tile tables keep their old length, so they
// describe far less than the sides claim.
Bytes TiffSides(Bytes tiff) {
  return TiffField(TiffField(std::move(tiff), 256, Huge), 257, Huge);
}

// A TIFF of `rows` copies of the one-strip row `row`, in strips that all point at its data.
Bytes TiffOfSharedStrips(Bytes row, std::uint32_t rows) {
  // Both new tables go behind the row's own bytes, first all offsets and then all lengths, at four
  // bytes an entry. For 16000 rows they add 128000 bytes, while the coded pixels are still stored
  // once.
  constexpr std::uint32_t OffsetsTag = 273, LengthsTag = 279, LongType = 4;
  const bool bigEndian = row[0] == 'M';
  const std::uint32_t directory = Get(row, 4, 4, bigEndian);
  const std::uint32_t entries = Get(row, directory, 2, bigEndian);
  const auto tables = static_cast<std::uint32_t>(row.size());
  Bytes tiff = row;
  tiff.resize(tables + std::size_t{rows} * 8);
  std::uint32_t stripAt = 0, stripLength = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * std::size_t{i};
    const unsigned tag = Get(row, entry, 2, bigEndian);
    const unsigned size = Get(row, entry + 2, 2, bigEndian) == 3 ? 2 : 4;
    // With one strip the offset and the length are held in the entries themselves. With more
    // strips these four bytes would point to a table instead.
    if (tag == OffsetsTag) stripAt = Get(row, entry + 8, size, bigEndian);
    if (tag == LengthsTag) stripLength = Get(row, entry + 8, size, bigEndian);
  }
  for (std::uint32_t i = 0; i < rows; ++i) {
    Put(tiff, tables + 4 * std::size_t{i}, stripAt, 4, bigEndian);
    Put(tiff, tables + 4 * (std::size_t{rows} + i), stripLength, 4, bigEndian);
  }
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * std::size_t{i};
    const unsigned tag = Get(tiff, entry, 2, bigEndian);
    if (tag != OffsetsTag && tag != LengthsTag) continue;
    // The encoder may have chosen two-byte numbers, but the new tables hold four-byte ones, so the
    // type must change along with the count and the offset.
    Put(tiff, entry + 2, LongType, 2, bigEndian);
    Put(tiff, entry + 4, rows, 4, bigEndian);
    // The lengths begin after `rows` offsets, which for 16000 rows is 64000 bytes after the start
    // of the tables.
    Put(tiff, entry + 8, tables + (tag == LengthsTag ? 4 * rows : 0), 4, bigEndian);
  }
  return TiffField(std::move(tiff), 257, rows);
}

// A TIFF of the old style of JPEG compression around a JPEG file of YCbCr sampled 2 x 2, as
// scanners once wrote them. No program at hand writes these any more.
Bytes OldStyleJpegTiff(Bytes jpeg) {
  std::uint32_t width = 0, height = 0;
  for (std::size_t at = 2; at + 9 < jpeg.size(); at += 2 + Get(jpeg, at + 2, 2, true)) {
    if (jpeg[at + 1] != 0xC0) continue;
    height = Get(jpeg, at + 5, 2, true);
    width = Get(jpeg, at + 7, 2, true);
  }
  constexpr unsigned Short = 3, Long = 4;
  const std::uint32_t length = static_cast<std::uint32_t>(jpeg.size());
  // Tag, type, count and value; a value of 0 is filled in below.
  const std::uint32_t entries[][4] = {
      {256, Long, 1, width}, {257, Long, 1, height}, {258, Short, 3, 0},
      {259, Short, 1, 6},    {262, Short, 1, 6},     {273, Long, 1, 0},
      {277, Short, 1, 3},    {278, Long, 1, height}, {279, Long, 1, length},
      {513, Long, 1, 0},     {514, Long, 1, length}, {530, Short, 2, 0x00020002}};
  // The header takes 8 bytes, the entry count 2, the 12 entries 144, and the offset of a next
  // directory 4. So the three bit depths start at 158 and the JPEG file at 164.
  const std::size_t bitsAt = 8 + 2 + 12 * std::size(entries) + 4, jpegAt = bitsAt + 6;
  // The bytes start as zero, so the next directory's offset remains 0, which ends the list of
  // directories.
  Bytes tiff(jpegAt);
  tiff[0] = tiff[1] = 'I';
  Put(tiff, 2, 42, 2, false);
  Put(tiff, 4, 8, 4, false);
  Put(tiff, 8, static_cast<std::uint32_t>(std::size(entries)), 2, false);
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const auto [tag, type, count, value] = entries[i];
    const std::size_t at = 10 + 12 * i;
    Put(tiff, at, tag, 2, false);
    Put(tiff, at + 2, type, 2, false);
    Put(tiff, at + 4, count, 4, false);
    // Three two-byte depths need 6 bytes and cannot fit in the entry, so tag 258 gets their
    // offset. Tags 273 and 513 both get the start of the embedded JPEG file.
    const std::uint32_t filled = tag == 258   ? static_cast<std::uint32_t>(bitsAt)
                                 : value == 0 ? static_cast<std::uint32_t>(jpegAt)
                                              : value;
    // A single short fills the first two bytes. The pair of tag 530 needs all four: 0x00020002 is
    // written as 02 00 02 00, which reads as 2 and 2.
    Put(tiff, at + 8, filled, type == Short && count == 1 ? 2 : 4, false);
  }
  for (std::size_t i = 0; i < 3; ++i) Put(tiff, bitsAt + 2 * i, 8, 2, false);
  tiff.insert(tiff.end(), jpeg.begin(), jpeg.end());
  return tiff;
}

// Runs the encoders in a folder of the test's own and decodes their files from memory. GoogleTest
// makes a new fixture for each test, so tests may use the same file names.
class ImageCost : public ::testing::Test {
 protected:
  // `command` writes the file {} from the picture {in}, which `recipe` makes with ImageMagick.
  Bytes Make(const std::string& recipe, const std::string& command, const std::string& name) {
    // The input has the same extension as the output, and ImageMagick takes the format from it.
    // That is how jpegtran, which reads just JPEG, gets a file it can use.
    const std::string in = folder / ("in-" + name);
    const std::string out = folder / name;
    Shell("convert " + recipe + " " + in);
    std::string line = command;
    for (const auto& [key, value] : {std::pair{"{in}", in}, {"{}", out}}) {
      // Commands may name a file several times, so this repeats until no placeholder is left. The
      // path must not contain the placeholder itself, or the loop would not end.
      for (std::size_t at; (at = line.find(key)) != std::string::npos;)
        line.replace(at, std::strlen(key), value);
    }
    Shell(line);
    return ReadFile(out);
  }

  static std::shared_ptr<DXImageSource> Load(Bytes bytes, std::uint32_t maxSize) {
    const auto stream = std::make_shared<InMemoryRandomAccessStream>(std::move(bytes));
    return DXImageSource::CreateFromStreamWithMaxSizeAsync(stream, maxSize)->Get();
  }

  // Opens and decodes the file, and answers the failure's code, or S_OK.
  static HRESULT Decode(const Bytes& bytes, std::uint32_t maxSize) {
    try {
      // The pixels are asked for as well, so a failure that shows up while decoding counts just
      // like one on opening. An exception of a type other than Exception passes through and fails
      // the test.
      Load(bytes, maxSize)->GetBitmapSource()->GetPixels();
      return S_OK;
    } catch (const Exception& failure) {
      return failure.HResult();
    }
  }

  const TempFolder folder;
};

// How each encoder writes a file {} of a small picture {in}, and how a damaged copy of that file
// lies about what it holds.
struct Encoding {
  // Also the name of the file, so its extension picks the format ImageMagick writes. The blank
  // page test searches it for "jp" and "webp" to tell which encodings are lossy.
  const char* name;
  const char* command;
  // A plain function pointer, so a lambda given here must not capture anything.
  Bytes (*damage)(Bytes);
  /// What is added to the name of the file that holds the encoder's pixels, when ImageMagick
  /// cannot read the file itself.
  const char* reference = "";
  /// Makes the encoder's file into one of a kind that no program at hand writes.
  Bytes (*rewrite)(Bytes) = [](Bytes bytes) { return bytes; };
};

// Every entry goes through both the huge claim test and the blank page test. A command that needs
// a step in between puts it beside the output, as {}.in.tif, where `reference` can find it by its
// suffix.
const Encoding Encodings[] = {
    {"baseline.jpg", "convert {in} {}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"extended.jpg", "convert {in} {}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge, 0xC1); }},
    {"progressive.jpg", "convert {in} -interlace Plane {}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"arithmetic.jpg", "jpegtran -arithmetic -outfile {} {in}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"arithmetic-progressive.jpg", "jpegtran -arithmetic -progressive -outfile {} {in}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"grey.jpg", "convert {in} -colorspace Gray {}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"cmyk.jpg", "convert {in} -colorspace CMYK {}",
     [](Bytes b) { return JpegSides(std::move(b), Huge, Huge); }},
    {"rgb.png", "convert {in} -define png:color-type=2 {}", PngSides},
    {"palette.png", "convert {in} -type Palette {}", PngSides},
    {"bilevel.png", "convert {in} -monochrome {}", PngSides},
    {"interlaced.png", "convert {in} -interlace PNG {}", PngSides},
    {"a.gif", "convert {in} {}", GifSides},
    {"rgb.bmp", "convert {in} -type TrueColor {}", BmpSides},
    {"palette.bmp", "convert {in} -type Palette {}", BmpSides},
    {"rle.bmp", "convert {in} -type Palette -compress RLE {}", BmpSides},
    {"old.bmp", "convert {in} -define bmp:format=bmp2 {}", BmpSides},
    {"v3.bmp", "convert {in} -define bmp:format=bmp3 {}", BmpSides},
    {"none.tif", "convert {in} -compress None {}", TiffSides},
    {"lzw.tif", "convert {in} -compress LZW {}", TiffSides},
    {"deflate.tif", "convert {in} -compress Zip {}", TiffSides},
    {"packbits.tif", "convert {in} -compress RLE {}", TiffSides},
    {"jpeg.tif", "convert {in} -compress JPEG {}", TiffSides},
    {"group3.tif", "convert {in} -monochrome -compress Fax {}", TiffSides},
    {"group4.tif", "convert {in} -monochrome -compress Group4 {}", TiffSides},
    {"tiles.tif",
     "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c zip -t -w 16 -l 16 {}.in.tif {}",
     TiffSides},
    {"planes.tif",
     "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c lzw -p separate {}.in.tif {}",
     TiffSides},
    {"lzma.tif", "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c lzma {}.in.tif {}",
     TiffSides},
    {"zstd.tif", "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c zstd {}.in.tif {}",
     TiffSides, ".in.tif"},
    {"webp.tif", "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c webp {}.in.tif {}",
     TiffSides},
    {"lerc.tif", "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c lerc {}.in.tif {}",
     TiffSides},
    {"jbig.tif",
     "convert {in} -monochrome -compress Group4 {}.in.tif && tiffcp -c jbig {}.in.tif {}",
     TiffSides},
    {"zstdtiles.tif",
     "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c zstd -t -w 16 -l 16 {}.in.tif {}",
     TiffSides},
    {"lzmaplanes.tif",
     "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c lzma -p separate {}.in.tif {}",
     TiffSides},
    // libtiff widens the colour of an old-style JPEG by repeating it, as the JPEG codec does
    // when it is told not to smooth.
    {"ojpeg.tif",
     "convert {in} -sampling-factor 2x2 {}.jpg && djpeg -nosmooth -bmp -outfile {}.bmp {}.jpg && "
     "cp {}.jpg {}",
     TiffSides, ".bmp", OldStyleJpegTiff},
    {"g4tiles.tif",
     "convert {in} -monochrome -compress Group4 {}.in.tif && tiffcp -c g4 -t -w 16 -l 16 {}.in.tif "
     "{}",
     TiffSides},
};

TEST_F(ImageCost, ATinyFileThatClaimsAHugePictureIsRefusedCheaply) {
  for (const Encoding& encoding : Encodings) {
    // The rewrite comes before the damage, because TiffSides needs a TIFF and the old-style JPEG
    // entry is still a JPEG file when its command ends.
    const Bytes real = encoding.rewrite(
        Make("-size 16x16 xc:red -fill blue -draw 'point 3,3'", encoding.command, encoding.name));
    // If the intact file did not decode, for instance for want of a codec, the refusal of its
    // damaged copy would prove nothing.
    ASSERT_EQ(Decode(real, UINT32_MAX), S_OK) << encoding.name;
    const Bytes claim = encoding.damage(real);
    for (const std::uint32_t maxSize : {UINT32_MAX, 512U}) {
      SCOPED_TRACE(std::string(encoding.name) + ", " + std::to_string(claim.size()) +
                   " bytes, at most " + std::to_string(maxSize));
      // Made anew after the file is built and right before the decode, so that the encoding and
      // the damage do not fall into the measured span.
      const PeakMemory memory;
      const HRESULT refused = Decode(claim, maxSize);
      // Just these two codes count as a refusal. Success, or a failure such as running out of
      // memory, does not pass.
      EXPECT_TRUE(refused == WINCODEC_ERR_IMAGESIZEOUTOFRANGE || refused == WINCODEC_ERR_BADIMAGE)
          << std::hex << refused;
      EXPECT_LT(memory.GrowthMegabytes(), MostMegabytes);
    }
  }
}

// Fields that size what the codec allocates for itself, set as large as their type allows.
TEST_F(ImageCost, FieldsThatSizeTheCodecsOwnBuffersAreRefusedCheaply) {
  const std::string recipe = "-size 8x8 xc:red -fill blue -draw 'point 3,3'";
  // In the cases below, 0xFF000028 keeps 0x28, the 40 bytes of the common info header, in its
  // lowest byte, while the whole size claims over 4 billion bytes.
  const Bytes rle = Make(recipe, "convert {in} -type Palette -compress RLE {}", "rle.bmp");
  const Bytes palette = Make(recipe, "convert {in} -type Palette {}", "palette.bmp");
  const Bytes v5 = Make(recipe, "convert {in} {}", "v5.bmp");
  // One row per strip (tag 278) makes the claimed height need 16000 strips. A count of 0x3FFFFFFF
  // at four bytes an entry comes to 4294967292 bytes, just under what 32 bits can hold.
  const Bytes lzw = Make(recipe, "convert {in} -compress LZW {}", "lzw.tif");
  // The tile sides set below, 0xFFFFFFF0, are multiples of 16, as TIFF demands, and stay so when
  // cut to 0xFFF0 in a two-byte field. So their size is what has to get them refused.
  const Bytes tiles = Make(
      recipe,
      "convert {in} -depth 8 -alpha off {}.in.tif && tiffcp -c zip -t -w 16 -l 16 {}.in.tif {}",
      "tiles.tif");
  const Bytes png = Make(recipe, "convert {in} -type Palette {}", "palette.png");
  const Bytes jbig = Make(
      recipe, "convert {in} -monochrome -compress Group4 {}.in.tif && tiffcp -c jbig {}.in.tif {}",
      "jbig.tif");
  // One row as wide as the claimed picture, so that repeating its strip 16000 times yields a full
  // 16000 x 16000 picture with data for every row.
  const Bytes row =
      Make("-size 16000x1 xc:black", "convert {in} -depth 8 -compress Zip {}", "row.tif");
  const Bytes gif = Make(recipe, "convert {in} {}", "a.gif");
  const auto frameAt =
      static_cast<std::size_t>(std::ranges::find(gif.begin() + 13, gif.end(), ',') - gif.begin());
  // The codec clips a frame to the screen, so that one may open.
  const std::tuple<const char*, Bytes, bool> cases[] = {
      {"BMP header size", BmpField(rle, 14, 0xFF000028), false},
      {"BMP header size of uncompressed rows", BmpField(palette, 14, 0xFF000028), false},
      {"BMP header size past the pixels", BmpField(v5, 14, 0x00010000), false},
      {"BMP colours used", BmpField(palette, 46, 0xFFFFFFFF), false},
      {"BMP colours used of run-length rows", BmpField(rle, 46, 0x40000000), false},
      {"BMP offset of the pixels", BmpField(palette, 10, 0xFFFFFF00), false},
      {"TIFF strip table", TiffField(TiffField(TiffSides(lzw), 278, 1), 273, 0x3FFFFFFF, true),
       false},
      {"TIFF strip lengths", TiffField(TiffField(TiffSides(lzw), 278, 1), 279, 0x3FFFFFFF, true),
       false},
      {"TIFF tile table", TiffField(TiffSides(tiles), 324, 0x3FFFFFFF, true), false},
      {"TIFF rows per strip", TiffField(TiffSides(lzw), 278, 1), false},
      {"TIFF samples", TiffField(lzw, 277, 0xFFFF), false},
      {"TIFF strips that share their data", TiffOfSharedStrips(row, Huge), false},
      {"JBIG strip larger than its data", TiffField(TiffSides(jbig), 278, Huge), false},
      {"TIFF bits", TiffField(lzw, 258, 0xFFFF), false},
      {"TIFF tile sides", TiffField(TiffField(tiles, 322, 0xFFFFFFF0), 323, 0xFFFFFFF0), false},
      {"GIF frame beyond its screen",
       BmpField(BmpField(gif, frameAt + 5, Huge, 2), frameAt + 7, Huge, 2), true},
      {"PNG palette length",
       [&] {
         Bytes b = png;
         const auto at = std::ranges::search(b, std::string_view("PLTE")).begin() - b.begin();
         // A chunk's length is in the four bytes before its type. The value is just below
         // 0x7FFFFFFF, the largest length PNG allows.
         Put(b, static_cast<std::size_t>(at) - 4, 0x7FFFFFF0, 4, true);
         return b;
       }(),
       false},
  };
  for (const auto& [name, bytes, mayOpen] : cases) {
    for (const std::uint32_t maxSize : {UINT32_MAX, 512U}) {
      SCOPED_TRACE(std::string(name) + ", at most " + std::to_string(maxSize));
      const PeakMemory memory;
      const HRESULT result = Decode(bytes, maxSize);
      // Any failure code will do here, since the fields break in different ways. A case that may
      // open is still held to the memory limit below.
      EXPECT_TRUE(mayOpen || result != S_OK) << std::hex << result;
      EXPECT_LT(memory.GrowthMegabytes(), MostMegabytes);
    }
  }
}

// The codecs make up what is missing when the coded data stops short while the file's structure
// goes on, and only warn.
TEST_F(ImageCost, CodedDataThatStopsShortIsRefused) {
  // A strip of 64 rows holds the whole picture. With a single strip its length is in the directory
  // entry, where shortStrip can halve it.
  const std::string recipe = "-size 64x64 plasma: -define tiff:rows-per-strip=64";
  const auto shortStrip = [](Bytes tiff) {
    const bool bigEndian = tiff[0] == 'M';
    const std::uint32_t directory = Get(tiff, 4, 4, bigEndian);
    for (std::uint32_t i = 0; i < Get(tiff, directory, 2, bigEndian); ++i) {
      const std::size_t entry = directory + 2 + 12 * std::size_t{i};
      if (Get(tiff, entry, 2, bigEndian) != 279) continue;
      const unsigned size = Get(tiff, entry + 2, 2, bigEndian) == 3 ? 2 : 4;
      // Halves the stated length and leaves the data in place, so all offsets stay valid and just
      // the strip's coded data ends early.
      const std::uint32_t half = Get(tiff, entry + 8, size, bigEndian) / 2;
      return TiffField(std::move(tiff), 279, half);
    }
    throw std::runtime_error("The TIFF file has no strip lengths");
  };
  Bytes jpeg = Make(recipe, "convert {in} {}", "a.jpg");
  const Bytes scan = {0xFF, 0xDA};
  const auto scanAt = std::ranges::search(jpeg, scan).begin() - jpeg.begin();
  // Keeps the headers and half of what follows the start of the scan. A file of 1000 bytes with
  // its scan at 600 is cut to 600 + 200 = 800.
  jpeg.resize(static_cast<std::size_t>(scanAt) +
              (jpeg.size() - static_cast<std::size_t>(scanAt)) / 2);
  // The end marker goes back on, so the file looks complete and just its coded data is short.
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  const std::pair<const char*, Bytes> cases[] = {
      {"JPEG", jpeg},
      {"JPEG in TIFF", shortStrip(Make(recipe, "convert {in} -compress JPEG {}", "jpeg.tif"))},
      {"Group 4",
       shortStrip(Make(recipe, "convert {in} -monochrome -compress Group4 {}", "g4.tif"))},
      {"Group 3", shortStrip(Make(recipe, "convert {in} -monochrome -compress Fax {}", "g3.tif"))},
      {"LZW", shortStrip(Make(recipe, "convert {in} -compress LZW {}", "lzw.tif"))},
      {"deflate", shortStrip(Make(recipe, "convert {in} -compress Zip {}", "zip.tif"))},
      {"PackBits", shortStrip(Make(recipe, "convert {in} -compress RLE {}", "rle.tif"))},
      {"LZMA", shortStrip(Make(recipe, "convert {in} -compress LZMA {}", "lzma.tif"))},
      {"Zstandard", shortStrip(Make(recipe, "convert {in} -compress Zstd {}", "zstd.tif"))},
      {"WebP", shortStrip(Make(recipe, "convert {in} -depth 8 -compress WebP {}", "webp.tif"))},
      {"JBIG", shortStrip(Make(recipe,
                               "convert {in} -monochrome -compress Group4 {}.in.tif && "
                               "tiffcp -c jbig {}.in.tif {}",
                               "jbig.tif"))},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(Decode(bytes, UINT32_MAX), WINCODEC_ERR_BADIMAGE) << name;
  }
}

// Each scan of a progressive file passes over the whole picture, however few bytes it has.
TEST_F(ImageCost, AProgressiveJpegMayNotPassOverItsPictureHundredsOfTimes) {
  // The first case has little to pass over but very many scans: 1000 passes over 4096 pixels. The
  // second has fewer scans but 16 million pixels, so 255 passes cover about 4 billion. Its flat
  // grey keeps each scan short.
  const std::pair<const char*, int> cases[] = {{"-size 64x64 plasma:", 1000},
                                               {"-size 4000x4000 xc:gray", 255}};
  for (const auto& [recipe, scans] : cases) {
    const Bytes jpeg = Make(recipe, "convert {in} -interlace Plane {}", "a.jpg");
    const Bytes scan = {0xFF, 0xDA};
    // Coded data follows an FF byte with 00 or a restart marker, so this pair does not turn up
    // inside it, and the last match is the header of the last scan.
    const auto last = std::ranges::find_end(jpeg, scan).begin();
    const Bytes lastScan(last, jpeg.end() - 2);
    // The two-byte end marker is left off both the copied scan and the file, because a decoder
    // stops there. It is added once, behind all the repeats.
    Bytes many(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < scans; ++i) many.insert(many.end(), lastScan.begin(), lastScan.end());
    many.insert(many.end(), {0xFF, 0xD9});
    // The same file without the repeats must open, which ties the refusal below to the number of
    // scans.
    EXPECT_EQ(Decode(jpeg, UINT32_MAX), S_OK) << recipe;
    EXPECT_EQ(Decode(many, UINT32_MAX), WINCODEC_ERR_BADIMAGE) << recipe;
  }
}

// Blank pages compress very well, and their files must still open.
TEST_F(ImageCost, MostlyBlankPagesOfEveryEncodingDecodeToTheirPixels) {
  // The decoded page takes 4000 x 3000 x 4 bytes, 48 MB, from a file that may be tiny. A limit on
  // the ratio of pixels to bytes must leave room for that.
  const std::string page =
      "-size 4000x3000 xc:white -fill black -draw 'circle 100,100 130,130' "
      "-fill blue -draw 'rectangle 3900,2900 3960,2950'";
  // Each region is given twice, for the decoded picture and in ImageMagick's crop notation, and
  // the two must agree. The first surrounds the circle near the top left, the second the rectangle
  // near the bottom right, so a decode that stops early shows.
  const std::pair<Rect, const char*> regions[] = {{{50, 50, 100, 100}, "100x100+50+50"},
                                                  {{3880, 2880, 100, 100}, "100x100+3880+2880"}};
  for (const Encoding& encoding : Encodings) {
    const Bytes file = encoding.rewrite(Make(page, encoding.command, encoding.name));
    SCOPED_TRACE(std::string(encoding.name) + ", " + std::to_string(file.size()) + " bytes");
    const auto source = Load(file, UINT32_MAX);
    const Picture decoded(*source->GetBitmapSource()->GetPixels());
    ASSERT_EQ(decoded.Size(), (SizeU{4000, 3000}));
    const std::string_view name = encoding.name;
    // "jp" matches the .jpg names as well as jpeg.tif and ojpeg.tif, but not jbig.tif, which is
    // lossless.
    const bool isLossy = name.find("jp") != name.npos || name.find("webp") != name.npos;
    const int tolerance = isLossy ? 3 : 1;
    for (const auto& [rect, crop] : regions) {
      // Reads what the encoder left on disk, since a rewritten file exists just in memory. The
      // +repage drops the crop's offset, so the expected picture starts at 0, 0.
      const Picture expected =
          Picture::Read(folder / (std::string(encoding.name) + encoding.reference),
                        std::string("-crop ") + crop + " +repage");
      // Steps of 7 check 15 x 15 points in each region. In the second one, x = 7 and y = 14
      // compare the decoded pixel 3887, 2894 with the cropped pixel 7, 14.
      for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 100; x += 7) {
          ASSERT_TRUE(IsNear(decoded.At(static_cast<int>(rect.X) + x, static_cast<int>(rect.Y) + y),
                             expected.At(x, y), tolerance))
              << x << ", " << y << " of " << crop;
        }
      }
    }
  }
}

}  // namespace
}  // namespace VemraDX::test
