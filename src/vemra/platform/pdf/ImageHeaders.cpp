#include "vemra/platform/pdf/detail/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform::detail {
namespace {

struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf failed;
};

// The decoder is C: it may only leave a failure by a jump, over frames that hold nothing to free.
[[noreturn]] void Fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Errors*>(info->err)->failed, 1);
}

void Quiet(j_common_ptr /*info*/, int /*level*/) {}

struct Source {
  jpeg_source_mgr manager;
  const ByteReader* read;
  std::size_t left;
  bool exhausted;
  std::array<JOCTET, 4096> buffer;
};

boolean Fill(j_decompress_ptr info) {
  auto& source = *reinterpret_cast<Source*>(info->src);
  const std::size_t wanted = std::min(source.left, source.buffer.size());
  std::size_t count = wanted == 0 ? 0 : (*source.read)({source.buffer.data(), wanted});
  source.left -= count;
  if (count == 0) {
    source.exhausted = source.left == 0;
    // As the decoder's own sources do at the end: a marker that ends the image.
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    count = 2;
  }
  source.manager.next_input_byte = source.buffer.data();
  source.manager.bytes_in_buffer = count;
  return TRUE;
}

void Skip(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    Fill(info);
  }
  if (count > 0) {
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

void Nothing(j_decompress_ptr /*info*/) {}

// Off the stack: what the decoder changes must still be known after a jump back.
struct Reading {
  jpeg_decompress_struct info;
  Errors errors;
  Source source;
};

}  // namespace

std::uint64_t JpegFramePixels(const ByteReader& read, std::size_t limit) {
  const auto reading = std::make_unique<Reading>();
  jpeg_decompress_struct& info = reading->info;
  info.err = jpeg_std_error(&reading->errors.manager);
  reading->errors.manager.error_exit = Fail;
  reading->errors.manager.emit_message = Quiet;
  Source& source = reading->source;
  source.manager = {nullptr, 0, Nothing, Fill, Skip, jpeg_resync_to_restart, Nothing};
  source.read = &read;
  source.left = limit;
  if (setjmp(reading->errors.failed) != 0) {
    jpeg_destroy_decompress(&info);
    return source.exhausted ? UINT64_MAX : 0;
  }
  jpeg_create_decompress(&info);
  info.src = &source.manager;
  jpeg_read_header(&info, TRUE);
  const std::uint64_t pixels = std::uint64_t(info.image_width) * info.image_height;
  jpeg_destroy_decompress(&info);
  return pixels;
}

namespace {

struct Bytes {
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto& bytes = *static_cast<Bytes*>(user);
  const std::size_t given = std::min(count, bytes.data.size() - bytes.position);
  if (given == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::copy_n(bytes.data.begin() + static_cast<std::ptrdiff_t>(bytes.position), given,
              static_cast<std::uint8_t*>(buffer));
  bytes.position += given;
  return given;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto& bytes = *static_cast<Bytes*>(user);
  const auto skipped = std::min<std::size_t>(
      static_cast<std::size_t>(std::max<OPJ_OFF_T>(count, 0)), bytes.data.size() - bytes.position);
  bytes.position += skipped;
  return static_cast<OPJ_OFF_T>(skipped);
}

OPJ_BOOL SeekBytes(OPJ_OFF_T position, void* user) {
  auto& bytes = *static_cast<Bytes*>(user);
  if (position < 0 || static_cast<std::size_t>(position) > bytes.data.size()) return OPJ_FALSE;
  bytes.position = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

void QuietJpeg2000(const char* /*message*/, void* /*user*/) {}

std::uint64_t Jpeg2000HeaderPixels(Bytes& bytes) {
  // A file begins with a box of 12 bytes; a code stream, with the marker FF 4F.
  const bool codeStream = bytes.data.size() >= 2 && bytes.data[0] == 0xFF && bytes.data[1] == 0x4F;
  const Handle<opj_codec_t, opj_destroy_codec> codec(
      opj_create_decompress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  const Handle<opj_stream_t, opj_stream_destroy> stream(opj_stream_create(1 << 16, OPJ_TRUE));
  if (!codec || !stream) return 0;
  opj_set_error_handler(codec.get(), QuietJpeg2000, nullptr);
  opj_set_warning_handler(codec.get(), QuietJpeg2000, nullptr);
  opj_set_info_handler(codec.get(), QuietJpeg2000, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_stream_set_user_data(stream.get(), &bytes, nullptr);
  opj_stream_set_user_data_length(stream.get(), bytes.data.size());
  opj_stream_set_read_function(stream.get(), ReadBytes);
  opj_stream_set_skip_function(stream.get(), SkipBytes);
  opj_stream_set_seek_function(stream.get(), SeekBytes);
  opj_image_t* image = nullptr;
  if (!opj_setup_decoder(codec.get(), &parameters) ||
      !opj_read_header(stream.get(), codec.get(), &image) || image == nullptr) {
    return 0;
  }
  const Handle<opj_image_t, opj_image_destroy> owned(image);
  const std::uint64_t width = image->x1 > image->x0 ? image->x1 - image->x0 : 0;
  const std::uint64_t height = image->y1 > image->y0 ? image->y1 - image->y0 : 0;
  return width * height;
}

}  // namespace

std::uint64_t Jpeg2000Pixels(const ByteReader& read, std::size_t limit) {
  Bytes bytes;
  bytes.data.resize(limit + 1);
  std::size_t filled = 0;
  while (filled < bytes.data.size()) {
    const std::size_t count = read({bytes.data.data() + filled, bytes.data.size() - filled});
    if (count == 0) break;
    filled += count;
  }
  const bool cutOff = filled > limit;
  bytes.data.resize(std::min(filled, limit));
  const std::uint64_t pixels = Jpeg2000HeaderPixels(bytes);
  return pixels == 0 && cutOff ? UINT64_MAX : pixels;
}

}  // namespace VemraDX::platform::detail
