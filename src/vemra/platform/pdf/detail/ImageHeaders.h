#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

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

}  // namespace VemraDX::platform::detail
