#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

enum class PixelFormat {
  PBGRA32,  ///< Bytes B, G, R, A, with the colour premultiplied.
  BGR32,    ///< Bytes B, G, R and one that means nothing.
  A8,       ///< Coverage alone.
};

/// A picture in memory, top row first. It has no lock.
class PixelBuffer {
 public:
  /// No picture has more pixels than the largest texture, whatever a file's header claims.
  static constexpr std::uint64_t MaxPixels = std::uint64_t{16384} * 16384;

  /// Zeroed pixels. A side of 0 raises invalid-argument, and too large a size out-of-memory.
  explicit PixelBuffer(SizeU size, PixelFormat format = PixelFormat::PBGRA32);

  SizeU Size() const { return size; }
  std::uint32_t Width() const { return size.width; }
  std::uint32_t Height() const { return size.height; }
  PixelFormat Format() const { return format; }
  std::size_t BytesPerPixel() const { return format == PixelFormat::A8 ? 1 : 4; }
  /// Bytes from one row to the next: a row's pixels, rounded up to a multiple of 4.
  std::size_t Stride() const { return (size.width * BytesPerPixel() + 3) / 4 * 4; }

  std::span<std::uint8_t> Bytes() { return {memory.get(), Stride() * size.height}; }
  std::span<const std::uint8_t> Bytes() const { return {memory.get(), Stride() * size.height}; }
  std::uint8_t* Row(std::size_t y) { return memory.get() + y * Stride(); }
  const std::uint8_t* Row(std::size_t y) const { return memory.get() + y * Stride(); }

 private:
  SizeU size;
  PixelFormat format;
  Handle<std::uint8_t, std::free> memory;
};

}  // namespace VemraDX::platform
