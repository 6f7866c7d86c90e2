#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace VemraDX::platform {

/// Media time, in units of 100 ns.
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

struct Point {
  float X = 0;
  float Y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float Width = 0;
  float Height = 0;
  bool operator==(const Size&) const = default;
};

/// A rectangle. A negative width marks the empty one, which has no right or bottom edge.
struct Rect {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;

  bool IsEmpty() const { return Width < 0; }
  float Right() const { return IsEmpty() ? -std::numeric_limits<float>::infinity() : X + Width; }
  float Bottom() const { return IsEmpty() ? -std::numeric_limits<float>::infinity() : Y + Height; }
  bool operator==(const Rect&) const = default;
};

/// A colour with straight (not premultiplied) alpha.
struct Color {
  std::uint8_t A = 0;
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  bool operator==(const Color&) const = default;
};

/// A size in whole pixels.
struct SizeU {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const SizeU&) const = default;
};

}  // namespace VemraDX::platform
