#include "vemra/platform/pdf/detail/JpegFrame.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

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

}  // namespace VemraDX::platform::detail
