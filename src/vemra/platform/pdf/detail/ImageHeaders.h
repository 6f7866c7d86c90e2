#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace VemraDX::platform::detail {

/// Fills the buffer from the start with what comes next, and gives the count; 0 at the end.
using ByteReader = std::function<std::size_t(std::span<std::uint8_t>)>;

/// The pixels that the frame header of a JPEG claims, read with the decoder's own header reader:
/// the decoder sizes its buffers by them, whatever the data holds. 0 when the data is no JPEG
/// (the decoder then fails at once), and UINT64_MAX when `limit` bytes do not reach the frame.
std::uint64_t JpegFramePixels(const ByteReader& read, std::size_t limit);

/// The same for a JPEG 2000 file or code stream, whose decoder makes the whole picture at once.
std::uint64_t Jpeg2000Pixels(const ByteReader& read, std::size_t limit);

/// The pixels of the page that the first page information segment of JBIG2 data claims (the
/// decoder makes a bitmap of that size, whatever the image's size is), found by reading the
/// segment headers only. 0 when the data ends or fails to parse before such a segment, and
/// UINT64_MAX when `limit` bytes do not reach it.
std::uint64_t Jbig2PagePixels(const ByteReader& read, std::size_t limit);

/// What the JPEG decoder makes of `jpeg` when it is driven as the PDF library drives it: it looks
/// for the start of the image past anything before it, takes `colorTransform` (-1 for none given)
/// as the library does, and stops where the data ends or fails.
struct JpegDecoding {
  /// The decoder warned of damage, which it would print.
  bool warned = false;
  /// The samples of the rows it made, one after the other; none unless they were asked for.
  std::vector<std::uint8_t> samples;
  /// The samples would have been more than the limit; none are kept then.
  bool overLimit = false;
};

/// Without `keepSamples` the rows are made at an eighth of the size, which reads all of the data
/// as quickly as the decoder can, and dropped. With it, at most `sampleLimit` bytes are kept.
JpegDecoding DecodeJpeg(std::span<const std::uint8_t> jpeg, int colorTransform, bool keepSamples,
                        std::size_t sampleLimit = SIZE_MAX);

}  // namespace VemraDX::platform::detail
