#pragma once

#include <optional>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/graphics/detail/Path.h"

namespace VemraDX::platform::detail {

/// What one glyph looks like, in ems from its origin with y pointing down. It holds nothing of its
/// font, so drawing it needs no lock.
struct Glyph {
  /// A little more than the bitmaps of the usual emoji fonts have.
  static constexpr double PicturePixelsPerEm = 128;

  Path outline;                        ///< Closed figures, for the winding rule.
  std::optional<PixelBuffer> picture;  ///< Of a colour glyph. It fills the bounds.
  D2D_RECT_F bounds = EmptyBounds;
};

}  // namespace VemraDX::platform::detail
