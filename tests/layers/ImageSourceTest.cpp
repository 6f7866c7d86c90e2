#include <algorithm>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/layers/DXImageSource.h"

namespace VemraDX::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ImageSource : public ::testing::Test {
 protected:
  // `name` may end in any extension that ImageMagick writes.
  Bytes Make(const std::string& recipe, const std::string& name) {
    Shell("convert " + recipe + " " + folder / name);
    return ReadFile(folder / name);
  }

  static std::shared_ptr<DXImageSource> Load(Bytes bytes, std::uint32_t maxSize = UINT32_MAX) {
    const auto stream = std::make_shared<InMemoryRandomAccessStream>(std::move(bytes));
    return DXImageSource::CreateFromStreamWithMaxSizeAsync(stream, maxSize)->Get();
  }

  static Picture Decode(Bytes bytes, std::uint32_t maxSize = UINT32_MAX) {
    return Picture(*Load(std::move(bytes), maxSize)->GetBitmapSource()->GetPixels());
  }

  // Overwrites what lies `offset` bytes after the start of `marker`.
  static Bytes Patched(Bytes bytes, const Bytes& marker, std::size_t offset, const Bytes& patch) {
    const auto found = std::ranges::search(bytes, marker);
    if (found.empty()) throw std::runtime_error("The marker is missing");
    std::ranges::copy(patch, &found.front() + offset);
    return bytes;
  }

  // A JPEG file with an Exif segment that holds only an orientation of this type.
  static Bytes WithExif(Bytes jpeg, std::uint8_t orientation, std::uint8_t type = 3) {
    const Bytes segment{0xFF, 0xE1, 0, 34, 'E', 'x',         'i', 'f', 0, 0,  'M', 'M',
                        0,    42,   0, 0,  0,   8,           0,   1,   1, 18, 0,   type,
                        0,    0,    0, 1,  0,   orientation, 0,   0,   0, 0,  0,   0};
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
  }

  // Gives a PNG file another height, and its header the checksum that goes with it.
  static Bytes WithPngHeight(Bytes png, std::uint32_t height) {
    constexpr std::size_t TypeAt = 12, HeightAt = 20, ChecksumAt = 29;
    const auto put = [&](std::size_t at, std::uint32_t value) {
      for (std::size_t i = 0; i < 4; ++i)
        png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    put(HeightAt, height);
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t at = TypeAt; at < ChecksumAt; ++at) {
      crc ^= png[at];
      for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320U & (0U - (crc & 1)));
    }
    put(ChecksumAt, ~crc);
    return png;
  }

  // A BMP file of 4 x 3 pixels, or another size, whose rows, from the bottom up, the run-length
  // `data` gives in indices of 4 or 8 bits: 0 is red and 1 blue.
  static Bytes RunLengthBmp(std::uint16_t bitsPerPixel, const Bytes& data, std::uint32_t width = 4,
                            std::uint32_t height = 3) {
    constexpr std::uint32_t DataAt = 14 + 40 + 2 * 4;
    Bytes file{'B', 'M'};
    const auto put = [&](std::uint32_t value, unsigned size) {
      for (unsigned i = 0; i < size; ++i) file.push_back(static_cast<std::uint8_t>(value >> 8 * i));
    };
    const auto length = static_cast<std::uint32_t>(data.size());
    for (const std::uint32_t value : {DataAt + length, 0U, DataAt, 40U, width, height}) {
      put(value, 4);
    }
    put(1, 2);
    put(bitsPerPixel, 2);
    for (const std::uint32_t value : {bitsPerPixel == 8 ? 1U : 2U, length, 0U, 0U, 2U, 0U}) {
      put(value, 4);
    }
    put(0x00FF0000, 4);
    put(0x000000FF, 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
  }

  // Run-length data: `row` for each of `rows` rows, then an end of the bitmap.
  static Bytes RunLengthRows(const Bytes& row, std::size_t rows) {
    Bytes data;
    for (std::size_t i = 0; i < rows; ++i) data.insert(data.end(), row.begin(), row.end());
    data.insert(data.end(), {0, 1});
    return data;
  }

  // Sets the lengths of the file and of its pixel data that a BMP header declares.
  static Bytes WithBmpLengths(Bytes bmp, std::uint32_t file, std::uint32_t data) {
    for (const auto& [at, value] : {std::pair{2, file}, {34, data}}) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
    }
    return bmp;
  }

  const TempFolder folder;
};

TEST_F(ImageSource, DecodesEveryFormatLikeImageMagick) {
  const std::string translucent = "rose: -alpha set -channel A -fx i/w +channel";
  const std::pair<std::string, std::string> cases[] = {
      {"rose:", "a.jpg"},
      {"rose: -interlace Plane -colorspace Gray", "b.jpg"},
      {"-size 800x800 xc:gray -interlace Plane", "flat.jpg"},
      {translucent, "a.png"},
      {"rose: -interlace PNG -colors 16", "b.png"},
      {"rose:", "a.bmp"},
      {"rose: -colors 16 -compress RLE", "b.bmp"},
      {"rose: \\( rose: -flip \\)", "a.gif"},
      {"rose: \\( rose: -flip \\) -compress LZW", "a.tif"},
      {translucent, "b.tif"},
      {translucent + " -define tiff:alpha=associated", "c.tif"},
      {translucent + " -colorspace Gray -define tiff:endian=msb", "d.tif"},
      {translucent + " -depth 8 -compress WebP", "e.tif"},
      {translucent + " -depth 16 -compress LZMA", "f.tif"},
  };
  for (const auto& [recipe, name] : cases) {
    const Picture decoded = Decode(Make(recipe, name));
    EXPECT_TRUE(LooksLike(decoded, Picture::Read(folder / name + "[0]"), 2)) << name;
  }
}

TEST_F(ImageSource, AllOrientationsMatchImageMagick) {
  const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                         "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  const Bytes jpeg = Make("rose:", "plain.jpg");
  for (std::uint8_t value = 1; value <= 8; ++value) {
    WriteFile(folder / "turned.jpg", WithExif(jpeg, value));
    Make(std::string("rose: -define tiff:endian=") + (value % 2 == 0 ? "msb" : "lsb") +
             " -orient " + names[value - 1],
         "turned.tif");
    for (const std::string& path : {folder / "turned.jpg", folder / "turned.tif"}) {
      const Picture upright = Decode(ReadFile(path));
      EXPECT_EQ(upright.Size().width, value < 5 ? 70U : 46U);
      EXPECT_TRUE(LooksLike(upright, Picture::Read(path, "-auto-orient"), 2)) << path << +value;
    }
  }
  for (const Bytes& odd : {WithExif(jpeg, 0), WithExif(jpeg, 9), WithExif(jpeg, 6, 8)}) {
    EXPECT_TRUE(LooksLike(Decode(odd), Decode(jpeg)));
  }
}

TEST_F(ImageSource, ScalingAveragesAreasWithoutBleeding) {
  // Every fourth column is opaque blue, among red that is fully transparent.
  const Picture scaled = Decode(
      Make("-size 64x64 xc:none -channel RGBA -fx 'i%4==0?#0000FFFF:#FF000000'", "stripes.png"), 8);
  EXPECT_EQ(scaled.CountPixels({64, 0, 0, 64}, 1), 8 * 8);

  const Picture thin = Decode(Make("-size 10000x1 xc:lime", "thin.png"), 3);
  EXPECT_EQ(thin.Size(), (SizeU{3, 1}));
  EXPECT_EQ(thin.CountPixels(Green), 3);
}

TEST_F(ImageSource, TheScaledCopyFollowsTheLastMaximum) {
  const auto source = Load(WithExif(Make("-size 400x300 xc:red", "a.jpg"), 6));
  const auto copy = source->FitToMaxSize(200);
  EXPECT_EQ(source->PixelSize(), (Size{150, 200}));
  EXPECT_EQ(source->FitToMaxSize(200), copy);
  EXPECT_RAISES(E_INVALIDARG, source->FitToMaxSize(0));
  EXPECT_EQ(source->GetBitmapSource(), copy);
  source->FitToMaxSize(400);
  EXPECT_EQ(source->PixelSize(), (Size{300, 400}));
}

TEST_F(ImageSource, CutOffFilesAreErrors) {
  for (const char* name : {"a.jpg", "a.png", "a.bmp", "a.gif", "a.tif"}) {
    const Bytes whole = Make("rose:", name);
    for (const std::size_t kept : {std::size_t{10}, whole.size() / 2, whole.size() * 9 / 10}) {
      EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode({whole.data(), whole.data() + kept}))
          << " " << name << " " << kept;
    }
  }
}

// The oldest BMP header has 16-bit sides and no compression. The codec fills in the rows that such
// a file lacks, so a small one could claim 16384 x 16384 pixels and cost a gigabyte.
TEST_F(ImageSource, ABmpWithTheOldestHeaderMustHoldEveryRow) {
  const Bytes whole = Make("rose: -define bmp:format=bmp2", "old.bmp");
  ASSERT_EQ(whole[14], 12) << "the oldest header";
  EXPECT_TRUE(LooksLike(Decode(whole), Picture::Read(folder / "old.bmp")));
  Bytes noLength = whole;
  std::fill_n(noLength.begin() + 2, 4, 0);  // The declared length, often 0 in such files.
  EXPECT_TRUE(LooksLike(Decode(noLength), Decode(whole)));
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode({noLength.begin(), noLength.end() - 1}));

  Bytes huge(noLength.begin(), noLength.begin() + 26 + 64);
  for (const std::size_t at : {18, 20}) std::ranges::copy(Bytes{0, 0x40}, &huge[at]);
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Load(huge));
}

TEST_F(ImageSource, APngWhoseDataStopsHalfWayIsAnError) {
  // The chunks of the first file, with the data of a picture half as high: every checksum holds.
  const std::string format = " -define png:color-type=6 -depth 8 ";
  const Bytes whole = Make("-size 64x64 plasma:" + format, "whole.png");
  const Bytes half = Make("-size 64x32 plasma:" + format, "half.png");
  const auto chunk = [](const Bytes& png, const std::string& type) {
    for (std::size_t at = 8; at + 8 <= png.size();) {
      const std::size_t length =
          std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
      if (std::string(&png[at + 4], &png[at + 8]) == type) {
        return Bytes(png.begin() + static_cast<std::ptrdiff_t>(at),
                     png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
      }
      at += 12 + length;
    }
    throw std::runtime_error("The chunk is missing");
  };
  Bytes spliced(whole.begin(), whole.begin() + 8);
  for (const auto& [png, type] : {std::pair{&whole, "IHDR"}, {&half, "IDAT"}, {&whole, "IEND"}}) {
    const Bytes part = chunk(*png, type);
    spliced.insert(spliced.end(), part.begin(), part.end());
  }
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode(spliced));
}

// The codec leaves what run-length data does not reach transparent, whether the data says that it
// has ended or is simply cut off.
TEST_F(ImageSource, RunLengthBmpDataMustEndWithItsRowsOrWithAnEndOfBitmap) {
  const Bytes whole = Make("rose: -colors 16 -compress RLE", "rle.bmp");
  ASSERT_EQ(whole[30], 1) << "8 bits to a pixel, run-length encoded";
  const std::uint32_t dataAt = whole[10] | whole[11] << 8;
  const auto data = static_cast<std::uint32_t>(whole.size() - dataAt);
  const Bytes cut(whole.begin(), whole.begin() + dataAt + data / 2);
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode(WithBmpLengths(cut, 0, 0)));
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode(WithBmpLengths(cut, dataAt + data, data)));
  EXPECT_TRUE(LooksLike(Decode(WithBmpLengths(whole, 0, 0)), Decode(whole)));

  // Two rows, each ended by its escape: a run of blue, then red and blue in absolute mode.
  const std::pair<std::uint16_t, Bytes> twoRows[] = {
      {8, {4, 1, 0, 0, 0, 3, 0, 1, 0, 0, 1, 1, 0, 0}},
      {4, {4, 0x11, 0, 0, 0, 4, 0x01, 0x01, 0, 0}},
  };
  for (const auto& [bits, rows] : twoRows) {
    SCOPED_TRACE(bits);
    EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, Decode(RunLengthBmp(bits, rows)));

    Bytes ended = rows;
    ended.insert(ended.end(), {0, 1});
    Bytes complete = rows;
    complete.insert(complete.end(), {4, 0});  // A last row of red, with no escape after it.
    // Once the rows are complete the codec reads no further, so what follows may be cut off.
    Bytes trailing = complete;
    trailing.insert(trailing.end(), {0, 200});
    Bytes trailingAfterEnd = complete;
    trailingAfterEnd.insert(trailingAfterEnd.end(), {0, 0, 0, 200});
    for (const auto& [file, top] : {std::pair{ended, Transparent},
                                    {complete, Red},
                                    {trailing, Red},
                                    {trailingAfterEnd, Red}}) {
      const Picture picture = Decode(RunLengthBmp(bits, file));
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(picture.At(x, 0), top) << x;
        EXPECT_EQ(picture.At(x, 1), x % 2 == 0 ? Red : Blue) << x;
        EXPECT_EQ(picture.At(x, 2), Blue) << x;
      }
    }
  }
}

// Run-length data can leave out as many pixels as it likes, so a small file could make the codec
// fill a huge picture.
TEST_F(ImageSource, ASmallRunLengthBmpCannotClaimAHugePicture) {
  struct Claim {
    std::uint16_t bits;
    std::uint32_t width, height;
    Bytes data;
  };
  const Claim claims[] = {
      {8, 16384, 16384, {0, 1}},                               // The end of the bitmap at once.
      {8, 16384, 16384, RunLengthRows({0, 2, 0, 255}, 65)},    // Delta escapes, 255 rows each.
      {8, 16384, 16384, RunLengthRows({0, 2, 255, 255}, 65)},  // The same, also sideways.
      {4, 1, 4'194'337, RunLengthRows({0, 0}, 190)},           // Empty rows.
      {4, 393'280, 64, RunLengthRows({255, 0x11, 255, 0x11, 0, 0}, 64)},  // Rows closed early.
  };
  for (const auto& [bits, width, height, data] : claims) {
    const Bytes file = RunLengthBmp(bits, data, width, height);
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                 std::to_string(file.size()) + " bytes");
    EXPECT_LE(file.size(), 500U);
    EXPECT_RAISES(WINCODEC_ERR_IMAGESIZEOUTOFRANGE, Load(file));
  }
}

TEST_F(ImageSource, MostlyBlankRunLengthBmpsStillDecode) {
  // ImageMagick writes 8 bits a pixel, every row in runs of up to 255.
  const std::string recipe =
      "-size 3000x1000 xc:white -fill black -draw 'point 10,10' -type Palette";
  const Bytes made = Make(recipe + " -compress RLE", "blank.bmp");
  ASSERT_EQ(made[30], 1) << "8 bits to a pixel, run-length encoded";
  EXPECT_TRUE(LooksLike(Decode(made), Picture::Read(folder / "blank.bmp")));

  // 4 bits a pixel, written in runs in the same way: red, with a run of blue at the bottom left.
  Bytes row;
  for (int i = 0; i < 11; ++i) row.insert(row.end(), {255, 0x00});
  row.insert(row.end(), {195, 0x00, 0, 0});
  Bytes runs = RunLengthRows(row, 50);
  runs[1] = 0x11;
  const Picture inRuns = Decode(RunLengthBmp(4, runs, 3000, 50));
  EXPECT_EQ(inRuns.CountPixels(Red), 3000 * 50 - 255);
  EXPECT_EQ(inRuns.At(254, 49), Blue);

  // An encoder may also close a row whose end is blank at once; the codec leaves the rest
  // transparent. Rows this long are the most that such an encoder may leave out.
  for (const std::uint16_t bits : {4, 8}) {
    Bytes rows = RunLengthRows({0, 0}, 64);
    rows.insert(rows.begin(), {2, static_cast<std::uint8_t>(bits == 4 ? 0x11 : 1)});
    const Picture closedEarly = Decode(RunLengthBmp(bits, rows, 8192, 64));
    EXPECT_EQ(closedEarly.CountPixels(Transparent), 8192 * 64 - 2) << bits;
    EXPECT_EQ(closedEarly.At(1, 63), Blue) << bits;
  }
}

TEST_F(ImageSource, OtherBadInputIsAnErrorToo) {
  EXPECT_RAISES(WINCODEC_ERR_COMPONENTNOTFOUND, Load({}));
  EXPECT_RAISES(WINCODEC_ERR_COMPONENTNOTFOUND, Load(Bytes(1000, 'x')));
  EXPECT_RAISES(E_INVALIDARG, Load(Make("rose:", "a.png"), 0));
  EXPECT_RAISES(E_INVALIDARG, DXImageSource::CreateFromStreamAsync(nullptr)->Get());

  const Bytes absurd[] = {
      Patched(Make("rose:", "a.jpg"), {0xFF, 0xC0}, 5, {0xF0, 0, 0xF0, 0}),
      Patched(Make("rose:", "a.jpg"), {0xFF, 0xC0}, 5, {0x3F, 0, 0x3F, 0}),
      Patched(Make("rose:", "a.gif"), {'G', 'I', 'F'}, 6, {0xFF, 0xFF, 0xFF, 0xFF}),
      Patched(Patched(Make("-size 16x16 xc:red", "b.gif"), {'G', 'I', 'F'}, 6, {0, 0x3F, 0, 0x3F}),
              {0x2C, 0, 0, 0, 0}, 5, {0, 0x3F, 0, 0x3F}),
      WithPngHeight(Make("-size 16x16 xc:red", "b.png"), 0x3F00),
      Patched(Patched(Make("rose:", "a.tif"), {0, 1, 3, 0, 1, 0}, 8, {0, 0x50}), {1, 1, 3, 0, 1, 0},
              8, {0, 0x50}),
  };
  for (const Bytes& bytes : absurd) EXPECT_RAISES(WINCODEC_ERR_IMAGESIZEOUTOFRANGE, Load(bytes));
}

TEST_F(ImageSource, ItReadsTheStreamAgainForEachBitmap) {
  const auto stream = std::make_shared<FailingStream>(Make("rose:", "a.png"));
  const auto pipeline = DXImageSource::CreateFromStreamAsync(stream)->Get()->GetBitmapSource();
  pipeline->GetPixels();
  stream->content.WriteAt(0, Make("-size 9x9 xc:red", "b.png"));
  EXPECT_RAISES(WINCODEC_ERR_BADIMAGE, pipeline->GetPixels());
  stream->firstFailingRead = 0;
  EXPECT_RAISES(FailingStream::ReadError, pipeline->GetPixels());
}

}  // namespace
}  // namespace VemraDX::test
