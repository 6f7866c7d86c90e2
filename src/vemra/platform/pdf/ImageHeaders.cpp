#include "vemra/platform/pdf/detail/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <span>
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

struct CountedErrors {
  Errors errors;
  int warnings = 0;
};

// Off the stack, as the reading above.
struct Decoding {
  jpeg_decompress_struct info;
  CountedErrors errors;
  jpeg_source_mgr source;
  std::vector<JSAMPLE> row;
  JpegDecoding result;
};

void CountWarning(j_common_ptr info, int level) {
  if (level < 0) ++reinterpret_cast<CountedErrors*>(info->err)->warnings;
}

// All of the data is given at once; at its end the source suspends the decoder, as the library's
// own source does.
boolean Suspend(j_decompress_ptr /*info*/) {
  return FALSE;
}

void SkipWithin(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = *info->src;
  const auto skipped =
      std::min(static_cast<std::size_t>(std::max(count, 0L)), source.bytes_in_buffer);
  source.next_input_byte += skipped;
  source.bytes_in_buffer -= skipped;
}

// A PDF reader takes three components for YCbCr unless told otherwise or marked as RGB, and
// four for YCCK likewise; an Adobe marker says which.
void TakeColorTransform(jpeg_decompress_struct& info, int colorTransform) {
  if (info.saw_Adobe_marker) {
    colorTransform = info.Adobe_transform;
  } else if (colorTransform == -1) {
    // The components of the first scan, which may hold fewer of them than the frame.
    const bool markedRgb = info.num_components == 3 && !info.saw_JFIF_marker &&
                           info.comps_in_scan == 3 && info.cur_comp_info[0]->component_id == 'R' &&
                           info.cur_comp_info[1]->component_id == 'G' &&
                           info.cur_comp_info[2]->component_id == 'B';
    colorTransform = info.num_components == 3 && !markedRgb ? 1 : 0;
  }
  if (info.num_components == 3) info.jpeg_color_space = colorTransform != 0 ? JCS_YCbCr : JCS_RGB;
  if (info.num_components == 4) info.jpeg_color_space = colorTransform != 0 ? JCS_YCCK : JCS_CMYK;
}

// Holds nothing to free, for the decoder may jump out of it.
void Decode(Decoding& decoding, int colorTransform, bool keepSamples, std::size_t sampleLimit) {
  jpeg_decompress_struct& info = decoding.info;
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return;
  TakeColorTransform(info, colorTransform);
  if (!keepSamples) {
    info.scale_num = 1;
    info.scale_denom = 8;
  }
  if (!jpeg_start_decompress(&info)) return;
  std::vector<JSAMPLE>& row = decoding.row;
  row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
  JSAMPROW rows[] = {row.data()};
  std::vector<std::uint8_t>& samples = decoding.result.samples;
  if (keepSamples) {
    // The rows that the data does not hold are made up by the decoder, and drawn all the same.
    if (row.size() > sampleLimit / std::max(info.output_height, 1U)) {
      decoding.result.overLimit = true;
      return;
    }
    samples.reserve(row.size() * info.output_height);
  }
  while (info.output_scanline < info.output_height && jpeg_read_scanlines(&info, rows, 1) == 1) {
    if (keepSamples) samples.insert(samples.end(), row.begin(), row.end());
  }
}

}  // namespace

JpegDecoding DecodeJpeg(std::span<const std::uint8_t> jpeg, int colorTransform, bool keepSamples,
                        std::size_t sampleLimit) {
  constexpr std::array<std::uint8_t, 2> Start{0xFF, 0xD8};  // The marker of the image's start.
  const auto start = std::search(jpeg.begin(), jpeg.end(), Start.begin(), Start.end());
  if (start == jpeg.end()) return {};
  jpeg = jpeg.subspan(std::size_t(start - jpeg.begin()));

  const auto decoding = std::make_unique<Decoding>();
  jpeg_decompress_struct& info = decoding->info;
  jpeg_error_mgr& errors = decoding->errors.errors.manager;
  info.err = jpeg_std_error(&errors);
  errors.error_exit = Fail;
  errors.emit_message = CountWarning;
  decoding->source = {
      jpeg.data(), jpeg.size(), Nothing, Suspend, SkipWithin, jpeg_resync_to_restart, Nothing};
  if (setjmp(decoding->errors.errors.failed) == 0) {
    jpeg_create_decompress(&info);
    info.src = &decoding->source;
    Decode(*decoding, colorTransform, keepSamples, sampleLimit);
  }
  // After a failure the samples made so far are kept: the library draws them too.
  jpeg_destroy_decompress(&info);
  decoding->result.warned = decoding->errors.warnings > 0;
  return std::move(decoding->result);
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

namespace {

/// Reads JBIG2 data in order, no further than a limit; every read says whether it got all it asked.
class SegmentReader {
 public:
  SegmentReader(const ByteReader& read, std::size_t limit) : read(read), left(limit) {}

  bool Bytes(std::span<std::uint8_t> into) {
    std::size_t filled = 0;
    while (filled < into.size()) {
      if (left == 0) {
        cutOff = true;
        return false;
      }
      const std::size_t count = read(into.subspan(filled, std::min(into.size() - filled, left)));
      if (count == 0) return false;
      filled += count;
      left -= count;
    }
    return true;
  }

  bool Number(std::size_t size, std::uint64_t& value) {
    std::array<std::uint8_t, 4> bytes{};
    if (size > bytes.size() || !Bytes({bytes.data(), size})) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return true;
  }

  bool Skip(std::uint64_t count) {
    std::array<std::uint8_t, 4096> buffer{};
    while (count > 0) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
      if (!Bytes({buffer.data(), part})) return false;
      count -= part;
    }
    return true;
  }

  bool cutOff = false;

 private:
  const ByteReader& read;
  std::size_t left;
};

constexpr std::uint64_t PageInformation = 48;
constexpr std::uint64_t UnknownLength = 0xFFFFFFFF;

// One segment: its header, then its data, skipped unless it gives the page's size.
enum class Segment { Other, Page, End };

Segment ReadSegment(SegmentReader& in, std::uint64_t& pixels) {
  std::uint64_t number = 0;
  std::uint64_t flags = 0;
  std::uint64_t referred = 0;
  if (!in.Number(4, number) || !in.Number(1, flags) || !in.Number(1, referred)) {
    return Segment::End;
  }
  referred >>= 5;
  if (referred == 7) {
    // The long form: a count in 29 bits of four bytes, then a retention bit for each and itself.
    std::uint64_t rest = 0;
    if (!in.Number(3, rest)) return Segment::End;
    referred = ((referred << 24 | rest) & 0x1FFFFFFF);
    if (!in.Skip((referred + 8) / 8)) return Segment::End;
  } else if (referred > 4) {
    return Segment::End;
  }
  const std::size_t referenceSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
  const std::size_t pageSize = (flags & 0x40) != 0 ? 4 : 1;
  std::uint64_t length = 0;
  if (!in.Skip(referred * referenceSize) || !in.Skip(pageSize) || !in.Number(4, length)) {
    return Segment::End;
  }
  if ((flags & 0x3F) == PageInformation) {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    if (length < 8 || !in.Number(4, width) || !in.Number(4, height)) return Segment::End;
    pixels = width * height;
    return Segment::Page;
  }
  // Data of unknown length ends only where its own coding says, which a header cannot tell.
  if (length == UnknownLength || !in.Skip(length)) return Segment::End;
  return Segment::Other;
}

}  // namespace

std::uint64_t Jbig2PagePixels(const ByteReader& read, std::size_t limit) {
  SegmentReader in(read, limit);
  std::uint64_t pixels = 0;
  for (;;) {
    switch (ReadSegment(in, pixels)) {
      case Segment::Page: return pixels;
      case Segment::End: return in.cutOff ? UINT64_MAX : 0;
      case Segment::Other: break;
    }
  }
}

}  // namespace VemraDX::platform::detail
