#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// These two need <cstdio> before them.
#include <jerror.h>
#include <jpeglib.h>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/Codecs.h"

namespace VemraDX::platform::detail {
namespace {

// libjpeg leaves through its error handler, which must not return. It jumps back to the one
// place below that called into the library, past C frames only.
struct Errors : jpeg_error_mgr {
  std::jmp_buf exit{};
  std::string message;
};

[[noreturn]] void LeaveWith(j_common_ptr info, const char* message) {
  auto& errors = *static_cast<Errors*>(info->err);
  errors.message = message;
  std::longjmp(errors.exit, 1);
}

[[noreturn]] void Leave(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX]{};
  info->err->format_message(info, text);
  LeaveWith(info, text);
}

// Each scan of a progressive file passes over the whole picture, and an empty one takes a few
// dozen bytes, so the time would grow with the number of scans times the size of the picture.
// Encoders write ten or so; small pictures may have more.
void LimitScans(j_common_ptr info) {
  constexpr std::uint64_t MostScannedPixels = std::uint64_t{1} << 30;
  constexpr std::uint64_t FewestScans = 32;
  constexpr std::uint64_t MostScans = 256;
  const auto& jpeg = *reinterpret_cast<j_decompress_ptr>(info);
  const std::uint64_t pixels =
      std::max<std::uint64_t>(1, std::uint64_t{jpeg.image_width} * jpeg.image_height);
  const std::uint64_t limit = std::clamp(MostScannedPixels / pixels, FewestScans, MostScans);
  if (static_cast<std::uint64_t>(jpeg.input_scan_number) > limit) {
    LeaveWith(info, "it has too many scans");
  }
}

// The library only warns when the data ends early, and then makes up the rest of the picture.
void Warn(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) Leave(info);
}

class Jpeg {
 public:
  explicit Jpeg(const ImageFile& file) {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Leave;
    errors.emit_message = Warn;
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    progress.progress_monitor = LimitScans;
    info.progress = &progress;
    jpeg_mem_src(&info, file.bytes.data(), static_cast<unsigned long>(file.bytes.size()));
  }
  Jpeg(const Jpeg&) = delete;
  Jpeg& operator=(const Jpeg&) = delete;
  ~Jpeg() { jpeg_destroy_decompress(&info); }

  /// Runs `step`, which must own nothing that needs destroying: a failure jumps out of it.
  template <class Step>
  void Run(Step&& step) {
    if (setjmp(errors.exit) == 0) {
      step(info);
      return;
    }
    throw Exception(WINCODEC_ERR_BADIMAGE, "Cannot decode the image: " + errors.message);
  }

  SizeU ReadHeader() {
    Run([](jpeg_decompress_struct& jpeg) { jpeg_read_header(&jpeg, TRUE); });
    return {info.image_width, info.image_height};
  }

  jpeg_decompress_struct info{};

 private:
  Errors errors;
  jpeg_progress_mgr progress{};
};

// Adobe's encoders store CMYK inverted; the others as it is.
void CmykToBgra(PixelBuffer& pixels, bool isInverted) {
  for (std::size_t y = 0; y < pixels.Height(); ++y) {
    std::uint8_t* pixel = pixels.Row(y);
    for (std::size_t x = 0; x < pixels.Width(); ++x, pixel += 4) {
      const unsigned k = isInverted ? pixel[3] : 255U - pixel[3];
      const auto ink = [&](unsigned value) {
        return static_cast<std::uint8_t>((isInverted ? value : 255U - value) * k / 255);
      };
      const std::uint8_t red = ink(pixel[0]), green = ink(pixel[1]), blue = ink(pixel[2]);
      pixel[0] = blue;
      pixel[1] = green;
      pixel[2] = red;
      pixel[3] = 255;
    }
  }
}

SizeU ReadSize(const ImageFile& file) {
  return Jpeg(file).ReadHeader();
}

PixelBuffer Decode(const ImageFile& file, SizeU size) {
  Jpeg jpeg(file);
  ExpectSameSize(jpeg.ReadHeader(), size);
  const bool isCmyk =
      jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK;
  jpeg.info.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_BGRA;
  PixelBuffer pixels(size);
  std::vector<JSAMPROW> rows(size.height);
  for (std::size_t y = 0; y < size.height; ++y) rows[y] = pixels.Row(y);
  jpeg.Run([&rows](jpeg_decompress_struct& info) {
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      jpeg_read_scanlines(&info, &rows[info.output_scanline],
                          info.output_height - info.output_scanline);
    }
  });
  if (isCmyk) CmykToBgra(pixels, jpeg.info.saw_Adobe_marker != 0);
  return pixels;
}

}  // namespace

const Codec JpegCodec{ReadSize, Decode};

}  // namespace VemraDX::platform::detail
