/*
 * Holds the font names, the sample emoji and the tolerance and colour helpers that the text tests
 * share.
 */
#pragma once

#include <cmath>
#include <limits>

#include "support/Expect.h"
#include "support/Picture.h"

namespace VemraDX::test {

inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr const wchar_t* Sans = L"DejaVu Sans";
inline constexpr const wchar_t* Mono = L"DejaVu Sans Mono";
inline constexpr const wchar_t* GreenApple = L"\U0001F34F";

/// Whether every edge is within `tolerance` of the expected one.
inline ::testing::AssertionResult IsNear(Rect actual, Rect expected, float tolerance) {
  for (const float off : {actual.X - expected.X, actual.Y - expected.Y,
                          actual.Right() - expected.Right(), actual.Bottom() - expected.Bottom()}) {
    // Written as a negation so that NaN, for which every comparison is false, counts as a failure.
    if (!(std::abs(off) <= tolerance)) {
      return ::testing::AssertionFailure() << actual << " is not " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// Samples the middle of the ink, not of the layout, so the margins around a glyph don't matter.
inline Color CentreOf(const Picture& picture) {
  const Rect ink = picture.BoundsOfContent();
  return picture.At(static_cast<int>(ink.X + ink.Width / 2),
                    static_cast<int>(ink.Y + ink.Height / 2));
}

}  // namespace VemraDX::test
