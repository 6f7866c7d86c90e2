#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/D2DTypes.h"

// The two kinds of stored point and their arithmetic. Hosts keep what is computed with it, so all
// of it is in single precision, and the order of the operations matters.
namespace VemraDX {

struct THICK_POINT_2F {
  float x = 0;
  float y = 0;
  float width = 0;  ///< The diameter of the ink.
  bool operator==(const THICK_POINT_2F&) const = default;
};

static_assert(sizeof(D2D_POINT_2F) == 8 && sizeof(THICK_POINT_2F) == 12);

/// Applies `combine` to each pair of corresponding components.
template <class Combine>
D2D_POINT_2F Componentwise(D2D_POINT_2F a, D2D_POINT_2F b, Combine combine) {
  return {combine(a.x, b.x), combine(a.y, b.y)};
}

template <class Combine>
THICK_POINT_2F Componentwise(THICK_POINT_2F a, THICK_POINT_2F b, Combine combine) {
  return {combine(a.x, b.x), combine(a.y, b.y), combine(a.width, b.width)};
}

template <class StrokePoint>
StrokePoint Midpoint(StrokePoint a, StrokePoint b) {
  return Componentwise(a, b, [](float p, float q) { return (p + q) * 0.5F; });
}

template <class StrokePoint>
StrokePoint Interpolate(StrokePoint a, StrokePoint b, float t) {
  return Componentwise(a, b, [t](float p, float q) { return (1 - t) * p + t * q; });
}

inline float Length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

/// In the plane: widths do not count.
template <class StrokePoint>
float Distance(StrokePoint a, StrokePoint b) {
  return Length(b.x - a.x, b.y - a.y);
}

/// Whether two boxes share a point, their edges included.
inline bool Overlap(const D2D_RECT_F& a, const D2D_RECT_F& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/// Reaches `by` further on every side.
inline D2D_RECT_F Inflated(D2D_RECT_F box, float by) {
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

struct Part {
  D2D_POINT_2F from, to;
};

/// The part of the segment from `a` to `b` that lies within `box`, with the ends that lie within it
/// as they are; nothing when the segment misses the box.
inline std::optional<Part> PartWithin(D2D_POINT_2F a, D2D_POINT_2F b, const D2D_RECT_F& box) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  float first = 0;
  float second = 1;
  // Keeps the fractions t along the segment for which step * t <= room.
  const auto keep = [&](float step, float room) {
    if (step == 0) return room >= 0;
    const float t = room / step;
    if (step < 0) {
      first = std::max(first, t);
    } else {
      second = std::min(second, t);
    }
    return first <= second;
  };
  if (!keep(-dx, a.x - box.left) || !keep(dx, box.right - a.x) || !keep(-dy, a.y - box.top) ||
      !keep(dy, box.bottom - a.y)) {
    return std::nullopt;
  }
  const auto at = [&](float t) { return D2D_POINT_2F{a.x + t * dx, a.y + t * dy}; };
  return Part{first > 0 ? at(first) : a, second < 1 ? at(second) : b};
}

/// Far beyond any canvas. A stroke is drawn as one shape, which the rasteriser refuses whole
/// when one of its points lies beyond the reach of its fixed-point coordinates.
inline constexpr float FarthestPosition = 1 << 22;

/// Whether a position is finite and within reach of drawing, and so is its midpoint with any other
/// such position.
inline bool IsUsablePosition(float x, float y) {
  return std::abs(x) <= FarthestPosition && std::abs(y) <= FarthestPosition;
}

}  // namespace VemraDX
