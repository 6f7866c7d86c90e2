#pragma once

#include <functional>

#include "vemra/platform/base/PixelBuffer.h"

// Whole-picture operations on 32-bit pixels. Large pictures are spread over the processors.
namespace VemraDX::platform::detail {

/// Calls `body` with every row number of a picture of this size, from several threads.
void ForEachRow(SizeU size, const std::function<void(std::size_t)>& body);

PixelBuffer ScaleByArea(const PixelBuffer& source, SizeU size);

/// Premultiplied BGRA with every alpha at 255.
PixelBuffer MakeOpaque(const PixelBuffer& source);

SizeU RotatedSize(SizeU size, unsigned options);
PixelBuffer FlipAndRotate(const PixelBuffer& source, unsigned options);
/// `result` has the rotated size.
void FlipAndRotateInto(const PixelBuffer& source, unsigned options, PixelBuffer& result);

/// How the bytes R, G, B (and A) of a decoded row carry their alpha.
enum class RowAlpha { None, Straight, Premultiplied };

/// Writes a row of R, G, B or R, G, B, A bytes as premultiplied B, G, R, A. With four bytes a
/// pixel, `from` and `to` may be the same row.
void RgbRowToPremultipliedBgra(const std::uint8_t* from, std::uint8_t* to, std::size_t width,
                               RowAlpha alpha);

}  // namespace VemraDX::platform::detail
