/*
 * Treats a picture as a start pointer plus a signed stride, so flipping it only changes the view
 * and one row copy serves both directions.
 */
#include "vemra/export/BitmapData.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "vemra/platform/base/PixelBuffer.h"

namespace VemraDX {
namespace {

template <class Byte>
Byte* RowOf(const vemra::basic_bitmap_data<Byte>& view, std::uint32_t y) {
  // The cast keeps the product signed: at a stride of -400, row 2 lies 800 bytes before the data
  // pointer.
  return view.data + static_cast<std::ptrdiff_t>(y) * view.stride;
}

}  // namespace

vemra::const_bitmap_data ViewOf(const platform::PixelBuffer& pixels) {
  return {pixels.Row(0), static_cast<std::int32_t>(pixels.Stride()), pixels.Width(),
          pixels.Height(), static_cast<std::uint32_t>(pixels.BytesPerPixel())};
}

vemra::bitmap_data FlippedVertically(const vemra::bitmap_data& view) {
  // Without rows, height - 1 would wrap to 4294967295.
  if (view.height == 0) return view;
  return {RowOf(view, view.height - 1), -view.stride, view.width, view.height, view.bytesPerPixel};
}

void CopyBitmapRows(const vemra::const_bitmap_data& source, const vemra::bitmap_data& destination) {
  if (destination.height == 0) return;
  if (source.stride == destination.stride) {
    // Equal strides allow one block copy, padding included. The copy runs upwards in memory, so
    // with negative strides it starts at the last row, which lies lowest.
    const std::uint32_t lowestRow = source.stride < 0 ? destination.height - 1 : 0;
    std::memcpy(RowOf(destination, lowestRow), RowOf(source, lowestRow),
                static_cast<std::size_t>(std::abs(source.stride)) * destination.height);
    return;
  }
  const std::size_t rowBytes = std::size_t{destination.width} * destination.bytesPerPixel;
  for (std::uint32_t y = 0; y < destination.height; ++y) {
    std::memcpy(RowOf(destination, y), RowOf(source, y), rowBytes);
  }
}

}  // namespace VemraDX
