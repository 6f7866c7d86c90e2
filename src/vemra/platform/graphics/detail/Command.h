#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include <cairo.h>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/graphics/ID2D1Brush.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/graphics/detail/Path.h"

namespace VemraDX::platform::detail {

/// Whole pixels; the right and bottom edges lie outside.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  PixelBox Intersection(const PixelBox& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
  bool operator==(const PixelBox&) const = default;
};

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct BoxShape {
  Box box;
};

struct EllipseShape {
  D2D1_ELLIPSE ellipse;
};

struct FilledShape {
  std::shared_ptr<const Path> path;
};

struct StrokedShape {
  std::shared_ptr<const Path> path;
  float width = 0;
  ID2D1StrokeStyle style;
};

/// A box that is filled from a bitmap, or with the colour through a bitmap's alpha.
struct Picture {
  Box box;
  std::shared_ptr<const PixelBuffer> pixels;
  cairo_format_t format = CAIRO_FORMAT_ARGB32;
  PixelBox crop;          ///< The pixels that may be sampled.
  cairo_matrix_t toCrop;  ///< From the box's coordinates to those of the crop.
  bool isMask = false;
};

/// Draws with the command's matrix, clip, blend and colour already set. It may be called for
/// several bands at once, on several threads.
using Painter = std::function<void(cairo_t*)>;

/// One recorded drawing call, with all the state that it needs.
struct Command {
  PixelBox bounds;  ///< Nothing outside these is touched.
  PixelBox clip;
  cairo_matrix_t matrix{};  ///< From the shape's coordinates to the target's pixels.
  D2D1_COLOR_F color;       ///< For a picture only the alpha counts, as its opacity.
  D2D1_PRIMITIVE_BLEND blend = D2D1_PRIMITIVE_BLEND_SOURCE_OVER;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
  std::variant<BoxShape, EllipseShape, FilledShape, StrokedShape, std::shared_ptr<const Picture>,
               Painter>
      shape;
};

}  // namespace VemraDX::platform::detail
