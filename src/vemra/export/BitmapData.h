#pragma once

#include <cstdint>

namespace vemra {

/// A view of rows of pixels that it does not own.
template <class Byte>
struct basic_bitmap_data {
  Byte* data = nullptr;     ///< The first row.
  std::int32_t stride = 0;  ///< Negative when the rows run upwards in memory.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerPixel = 4;
};

using bitmap_data = basic_bitmap_data<std::uint8_t>;
using const_bitmap_data = basic_bitmap_data<const std::uint8_t>;

}  // namespace vemra

namespace VemraDX {

namespace platform {
class PixelBuffer;
}

vemra::const_bitmap_data ViewOf(const platform::PixelBuffer& pixels);

/// The same memory with the last row first.
vemra::bitmap_data FlippedVertically(const vemra::bitmap_data& view);

/// Fills the destination from a source that is at least as large.
void CopyBitmapRows(const vemra::const_bitmap_data& source, const vemra::bitmap_data& destination);

}  // namespace VemraDX
