#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/PixelBuffer.h"

namespace VemraDX {
class DXImageRenderer;
namespace platform {
std::ostream& operator<<(std::ostream& out, const Color& color);
std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, const SizeU& size);
}  // namespace platform
}  // namespace VemraDX

namespace VemraDX::test {

inline constexpr Color Transparent{0, 0, 0, 0};
inline constexpr Color Black{255, 0, 0, 0};
inline constexpr Color White{255, 255, 255, 255};
inline constexpr Color Red{255, 255, 0, 0};
inline constexpr Color Green{255, 0, 255, 0};
inline constexpr Color Blue{255, 0, 0, 255};

/// A copy of 32-bit pixels, to look at and compare. Its colours are premultiplied.
class Picture {
 public:
  explicit Picture(const PixelBuffer& source);

  /// What the renderer draws at that time.
  static Picture Of(DXImageRenderer& renderer, double seconds = 0);
  /// An image file as ImageMagick reads it, after `options` such as "-auto-orient".
  static Picture Read(const std::string& path, const std::string& options = "");
  /// The screen that DISPLAY names.
  static Picture OfScreen();

  SizeU Size() const { return pixels->Size(); }
  const PixelBuffer& Pixels() const { return *pixels; }
  /// Raises outside the picture.
  Color At(int x, int y) const;

  /// The box around the pixels that differ from `background`; all zero when there are none.
  Rect BoundsOfContent(Color background = Transparent, int tolerance = 0) const;
  int CountPixels(Color color, int tolerance = 0) const;

  void SavePng(const std::string& path) const;

 private:
  std::shared_ptr<PixelBuffer> pixels;
};

/// Whether no channel differs by more than `tolerance`.
::testing::AssertionResult IsNear(Color actual, Color expected, int tolerance = 2);

/// Whether the sizes are equal and at most `outliers` pixels differ by more than `tolerance`.
::testing::AssertionResult LooksLike(const Picture& actual, const Picture& expected,
                                     int tolerance = 0, int outliers = 0);

}  // namespace VemraDX::test
