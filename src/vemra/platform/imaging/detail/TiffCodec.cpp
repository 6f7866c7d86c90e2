#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/Codecs.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"

// TIFF goes through libtiff strip by strip (or by rows of tiles), so that nothing is spent on a
// part of the picture before its data is known to be there.
namespace VemraDX::platform::detail {
namespace {

// What a strip or tile can hold at most, in bytes decoded for each byte stored.
std::uint64_t MaxExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // Two bytes repeat one up to 128 times.
    case COMPRESSION_LZW: return 4096;  // A code of 9 bits or more stands for 4096 bytes or fewer.
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    // Huffman coding spends a bit or more on each block of 64 samples. (An arithmetic-coded
    // strip is held to the same bound; such files are very rare.)
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 512;
    // Deflated samples of two bytes each, which come out as at most four.
    case COMPRESSION_PIXARLOG: return 2 * 1032;
    // No bound (fax, LZMA, Zstandard, WebP, JBIG, ...): a blank page may take a bit or less a
    // row. The data is decoded once to see that it is all there.
    default: return 0;
  }
}

// These codecs decode a strip only as a whole, into a buffer of its full size.
bool DecodesWholeStrips(std::uint16_t compression) {
  return compression == COMPRESSION_WEBP || compression == COMPRESSION_JBIG ||
         compression == COMPRESSION_LERC;
}

// What a strip or tile that its codec decodes as a whole may claim before its data is known to
// be there: a fixed allowance, which holds a bilevel page of the largest size in one strip, and
// an amount in proportion to its bytes.
constexpr std::uint64_t WholeUnitAllowance = std::uint64_t{1} << 25;
constexpr std::uint64_t WholeUnitBytesPerByte = 1032;

// libtiff reads from the file's bytes in memory, and maps them instead of copying strips.
struct Source {
  std::span<const std::uint8_t> bytes;
  std::uint64_t at = 0;

  static Source& Of(thandle_t handle) { return *static_cast<Source*>(handle); }

  static tmsize_t Read(thandle_t handle, void* to, tmsize_t size) {
    Source& self = Of(handle);
    const std::uint64_t count = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(size),
        self.bytes.size() - std::min<std::uint64_t>(self.at, self.bytes.size()));
    if (count > 0) std::memcpy(to, &self.bytes[static_cast<std::size_t>(self.at)], count);
    self.at += count;
    return static_cast<tmsize_t>(count);
  }
  static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
  static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    Source& self = Of(handle);
    const std::uint64_t base = whence == SEEK_CUR   ? self.at
                               : whence == SEEK_END ? self.bytes.size()
                                                    : 0;
    self.at = base + offset;
    return self.at;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t handle) { return Of(handle).bytes.size(); }
  static int Map(thandle_t handle, void** base, toff_t* size) {
    *base = const_cast<std::uint8_t*>(Of(handle).bytes.data());
    *size = Of(handle).bytes.size();
    return 1;
  }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// libtiff reports through handlers, and only warns when JPEG, fax or JBIG data ends early: it
// then makes up the rest. Such a warning counts as a failure here.
struct Messages {
  std::string first;
  bool failed = false;

  static std::string Format(const char* format, std::va_list arguments) {
    char text[512]{};
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
  }
  void Fail(std::string message) {
    if (!failed) first = std::move(message);
    failed = true;
  }
  static int OnError(TIFF*, void* self, const char*, const char* format, std::va_list arguments) {
    static_cast<Messages*>(self)->Fail(Format(format, arguments));
    return 1;
  }
  static int OnWarning(TIFF*, void* self, const char*, const char* format, std::va_list arguments) {
    std::string message = Format(format, arguments);
    const bool endsEarly =
        message.find("remature") != std::string::npos || message.starts_with("Only decoded");
    if (endsEarly) static_cast<Messages*>(self)->Fail(message);
    return 1;
  }
};

class Tiff {
 public:
  explicit Tiff(const ImageFile& file) : source{file.bytes} {
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Messages::OnError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Messages::OnWarning, &messages);
    // A last guard: the checks below keep every allocation well under this.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t{1} << 30);
    // Strip tables are read on demand, not allocated for every strip that the header claims.
    tiff.reset(TIFFClientOpenExt("image", "rO", &source, Source::Read, Source::Write, Source::Seek,
                                 Source::Close, Source::Size, Source::Map, Source::Unmap,
                                 options.get()));
    Check(tiff != nullptr);
  }
  // libtiff holds the addresses of the source and of the messages.
  Tiff(const Tiff&) = delete;
  Tiff& operator=(const Tiff&) = delete;
  ~Tiff() = default;

  /// Raises what libtiff reported, when the call failed or libtiff reported an error or early end.
  void Check(bool succeeded) const {
    if (succeeded && !messages.failed) return;
    throw Exception(
        WINCODEC_ERR_BADIMAGE,
        "Cannot decode the image: " + (messages.failed ? messages.first : "it is damaged"));
  }

  template <class T>
  T Field(ttag_t tag) const {
    T value{};
    TIFFGetFieldDefaulted(tiff.get(), tag, &value);
    return value;
  }

  SizeU Size() const {
    return {Field<std::uint32_t>(TIFFTAG_IMAGEWIDTH), Field<std::uint32_t>(TIFFTAG_IMAGELENGTH)};
  }
  TIFF* Get() const { return tiff.get(); }

 private:
  Handle<TIFFOpenOptions, TIFFOpenOptionsFree> options{TIFFOpenOptionsAlloc()};
  Source source;
  Messages messages;
  Handle<TIFF, TIFFClose> tiff;
};

[[noreturn]] void CutOff() {
  throw Exception(WINCODEC_ERR_BADIMAGE, "The image file is cut off");
}

// Every strip or tile must lie in the file, and hold what it claims to as far as its coding can
// tell without decoding it.
void CheckStriles(const Tiff& tiff, std::size_t fileSize) {
  TIFF* const t = tiff.Get();
  const bool isTiled = TIFFIsTiled(t) != 0;
  const std::uint32_t count = isTiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  // Each needs an offset and a length in the file's tables, of two bytes or more each.
  if (count == 0 || std::uint64_t{count} * 4 > fileSize) CutOff();
  const std::uint16_t compression = tiff.Field<std::uint16_t>(TIFFTAG_COMPRESSION);
  const std::uint64_t expansion = MaxExpansion(compression);
  const std::uint32_t height = tiff.Size().height;
  const std::uint32_t rowsPerStrip =
      std::max<std::uint32_t>(1, tiff.Field<std::uint32_t>(TIFFTAG_ROWSPERSTRIP));
  const std::uint64_t stripsPerPlane =
      isTiled ? 1 : (std::uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
  // Strips may share their data, but together they hold no more than the file can.
  std::uint64_t totalDecoded = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(t, i, &failed);
    const std::uint64_t length = TIFFGetStrileByteCountWithErr(t, i, &failed);
    if (failed != 0 || length == 0 || offset > fileSize || length > fileSize - offset) CutOff();
    std::uint64_t decoded = 0;
    if (isTiled) {
      decoded = TIFFTileSize64(t);
    } else {
      const std::uint64_t first = i % std::max<std::uint64_t>(1, stripsPerPlane) * rowsPerStrip;
      const std::uint64_t rows =
          std::min<std::uint64_t>(rowsPerStrip, height - std::min<std::uint64_t>(height, first));
      decoded = TIFFVStripSize64(t, static_cast<std::uint32_t>(rows));
    }
    const bool isWhole = isTiled || DecodesWholeStrips(compression);
    const std::uint64_t most = expansion != 0 ? length * expansion
                               : isWhole      ? WholeUnitAllowance + length * WholeUnitBytesPerByte
                                              : UINT64_MAX;
    totalDecoded += decoded;
    if (decoded > most || (expansion != 0 && totalDecoded > fileSize * expansion)) CutOff();
  }
}

// Data whose coding has no bound on what a byte holds is decoded once, a row, strip or tile at a
// time and without keeping it, before the picture is made.
void CheckDataByDecoding(const Tiff& tiff) {
  TIFF* const t = tiff.Get();
  const std::uint16_t compression = tiff.Field<std::uint16_t>(TIFFTAG_COMPRESSION);
  const bool isTiled = TIFFIsTiled(t) != 0;
  if (isTiled || DecodesWholeStrips(compression)) {
    const std::uint64_t size = isTiled ? TIFFTileSize64(t) : TIFFStripSize64(t);
    // Left unset: the codec writes what its data holds, and only that may cost memory.
    const auto unit =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    const std::uint32_t count = isTiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    for (std::uint32_t i = 0; i < count; ++i) {
      const tmsize_t read =
          isTiled ? TIFFReadEncodedTile(t, i, unit.get(), static_cast<tmsize_t>(size))
                  : TIFFReadEncodedStrip(t, i, unit.get(), static_cast<tmsize_t>(size));
      tiff.Check(read >= 0);
    }
    return;
  }
  const std::uint16_t planes =
      tiff.Field<std::uint16_t>(TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE
          ? tiff.Field<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL)
          : 1;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize64(t)));
  for (std::uint16_t plane = 0; plane < planes; ++plane) {
    for (std::uint32_t y = 0; y < tiff.Size().height; ++y) {
      tiff.Check(TIFFReadScanline(t, row.data(), y, plane) >= 0);
    }
  }
}

// libtiff gives each pixel as one 32-bit number with R in its lowest byte.
void ToBgra(PixelBuffer& pixels, std::size_t firstRow, std::size_t rows, RowAlpha alpha) {
  for (std::size_t y = firstRow; y < firstRow + rows; ++y) {
    std::uint8_t* row = pixels.Row(y);
    if constexpr (std::endian::native == std::endian::big) {
      auto* words = reinterpret_cast<std::uint32_t*>(row);
      for (std::size_t x = 0; x < pixels.Width(); ++x) {
        const std::uint32_t value = words[x];
        for (unsigned i = 0; i < 4; ++i) row[4 * x + i] = static_cast<std::uint8_t>(value >> 8 * i);
      }
    }
    RgbRowToPremultipliedBgra(row, row, pixels.Width(), alpha);
  }
}

SizeU ReadSize(const ImageFile& file) {
  return Tiff(file).Size();
}

PixelBuffer Decode(const ImageFile& file, SizeU size) {
  const Tiff tiff(file);
  ExpectSameSize(tiff.Size(), size);
  CheckStriles(tiff, file.bytes.size());
  const std::uint16_t compression = tiff.Field<std::uint16_t>(TIFFTAG_COMPRESSION);
  if (TIFFIsCODECConfigured(compression) == 0) {
    throw Exception(WINCODEC_ERR_COMPONENTNOTFOUND,
                    "Cannot decode a TIFF image of compression " + std::to_string(compression));
  }
  // Asked first, so that a kind of picture it cannot give (such as floating-point samples) is
  // refused before its data is decoded, and with the reason.
  char reason[1024]{};
  if (TIFFRGBAImageOK(tiff.Get(), reason) == 0) {
    throw Exception(WINCODEC_ERR_BADIMAGE, std::string("Cannot decode the image: ") + reason);
  }
  if (MaxExpansion(compression) == 0) CheckDataByDecoding(tiff);

  TIFFRGBAImage image{};
  tiff.Check(TIFFRGBAImageBegin(&image, tiff.Get(), 1, reason) != 0);
  const Handle<TIFFRGBAImage, TIFFRGBAImageEnd> end(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;
  PixelBuffer pixels(size);
  const std::uint32_t band = TIFFIsTiled(tiff.Get())
                                 ? tiff.Field<std::uint32_t>(TIFFTAG_TILELENGTH)
                                 : tiff.Field<std::uint32_t>(TIFFTAG_ROWSPERSTRIP);
  // Without an alpha of its own, each pixel comes with an alpha of 255.
  const RowAlpha alpha =
      image.alpha == 0 || file.isPremultiplied ? RowAlpha::Premultiplied : RowAlpha::Straight;
  for (std::uint32_t y = 0; y < size.height;) {
    const std::uint32_t rows = std::min(std::max<std::uint32_t>(1, band), size.height - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    tiff.Check(TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(pixels.Row(y)), size.width,
                                rows) != 0);
    ToBgra(pixels, y, rows, alpha);
    y += rows;
  }
  return pixels;
}

}  // namespace

const Codec TiffCodec{ReadSize, Decode};

}  // namespace VemraDX::platform::detail
