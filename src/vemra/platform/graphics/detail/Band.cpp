#include "vemra/platform/graphics/detail/Band.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace VemraDX::platform::detail {
namespace {

// Cairo's surfaces are not thread-safe, so each band makes its own over the shared memory.
Surface WrapPixels(const PixelBuffer& pixels, cairo_format_t format, const PixelBox& part) {
  const std::uint8_t* first = pixels.Row(part.top) + part.left * pixels.BytesPerPixel();
  return Surface(cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(first), format,
                                                     part.Width(), part.Height(),
                                                     static_cast<int>(pixels.Stride())));
}

void AppendBox(cairo_t* cairo, const Box& box) {
  cairo_move_to(cairo, box.left, box.top);
  cairo_line_to(cairo, box.right, box.top);
  cairo_line_to(cairo, box.right, box.bottom);
  cairo_line_to(cairo, box.left, box.bottom);
  cairo_close_path(cairo);
}

void AppendSteps(cairo_t* cairo, const Path& path) {
  for (const auto& [verb, to] : path.steps) {
    switch (verb) {
      case Path::Verb::Move: cairo_move_to(cairo, to[0].x, to[0].y); break;
      case Path::Verb::Line: cairo_line_to(cairo, to[0].x, to[0].y); break;
      case Path::Verb::Curve:
        cairo_curve_to(cairo, to[0].x, to[0].y, to[1].x, to[1].y, to[2].x, to[2].y);
        break;
      case Path::Verb::Close: cairo_close_path(cairo); break;
    }
  }
}

// A union may have thousands of small parts, of which few reach into any one band.
void AppendVisibleParts(cairo_t* cairo, const Path& path) {
  Box clip;
  cairo_clip_extents(cairo, &clip.left, &clip.top, &clip.right, &clip.bottom);
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  path.ForEachPart([&](const Path& part) {
    if (part.hull.right >= clip.left && part.hull.left <= clip.right &&
        part.hull.bottom >= clip.top && part.hull.top <= clip.bottom) {
      AppendSteps(cairo, part);
    }
  });
}

void Draw(cairo_t* cairo, const Command&, const BoxShape& shape) {
  AppendBox(cairo, shape.box);
  cairo_fill(cairo);
}

void Draw(cairo_t* cairo, const Command&, const EllipseShape& shape) {
  AppendPath(cairo, Path::Ellipse(shape.ellipse));
  cairo_fill(cairo);
}

void Draw(cairo_t* cairo, const Command&, const FilledShape& shape) {
  if (shape.path->parts) {
    AppendVisibleParts(cairo, *shape.path);
  } else {
    AppendPath(cairo, *shape.path);
  }
  cairo_fill(cairo);
}

void Draw(cairo_t* cairo, const Command&, const StrokedShape& shape) {
  const bool roundCaps = shape.style.cap == D2D1_CAP_STYLE_ROUND || shape.path->isDot;
  const bool roundJoins = shape.style.lineJoin == D2D1_LINE_JOIN_ROUND || shape.path->roundJoins;
  cairo_set_line_width(cairo, shape.width);
  cairo_set_line_cap(cairo, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cairo, roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cairo, shape.style.miterLimit);
  AppendPath(cairo, *shape.path);
  cairo_stroke(cairo);
}

void Draw(cairo_t* cairo, const Command& command, const std::shared_ptr<const Picture>& picture) {
  const Surface surface = WrapPixels(*picture->pixels, picture->format, picture->crop);
  const Handle<cairo_pattern_t, cairo_pattern_destroy> pattern(
      cairo_pattern_create_for_surface(surface.get()));
  cairo_pattern_set_matrix(pattern.get(), &picture->toCrop);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);

  cairo_save(cairo);
  AppendBox(cairo, picture->box);
  if (picture->isMask) {
    cairo_clip(cairo);
    cairo_mask(cairo, pattern.get());
  } else if (cairo_set_source(cairo, pattern.get()); command.color.a < 1) {
    cairo_clip(cairo);
    cairo_paint_with_alpha(cairo, command.color.a);
  } else {
    cairo_fill(cairo);
  }
  cairo_restore(cairo);
}

void Draw(cairo_t* cairo, const Command&, const Painter& painter) {
  cairo_save(cairo);
  painter(cairo);
  cairo_new_path(cairo);
  cairo_restore(cairo);
}

class Band {
 public:
  Band(PixelBuffer& target, int top, int bottom)
      : target(target), rows{0, top, static_cast<int>(target.Width()), bottom} {}

  void Run(const Command& command) {
    if (command.bounds.Intersection(rows).IsEmpty()) return;
    // An error sticks to Cairo's context and surface, and would swallow all later commands.
    if (!cairo || cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) Open();
    if (command.blend == D2D1_PRIMITIVE_BLEND_MAX) return KeepMaximum(command);
    SetClip(command.clip.Intersection(rows));
    Paint(command,
          command.blend == D2D1_PRIMITIVE_BLEND_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  }

 private:
  // With the command's matrix, blend and colour. The clip is the context's own.
  void Paint(const Command& command, cairo_operator_t blend) {
    cairo_t* const drawing = cairo.get();
    cairo_set_matrix(drawing, &command.matrix);
    cairo_set_operator(drawing, blend);
    cairo_set_antialias(drawing, command.antialias);
    // Each new source takes a pattern from a pool that all threads share, and gives one back.
    // The shapes restore the source that they change.
    if (std::exchange(source, command.color) != command.color) {
      const D2D1_COLOR_F& color = command.color;
      cairo_set_source_rgba(drawing, color.r, color.g, color.b, color.a);
    }
    std::visit([&](const auto& shape) { Draw(drawing, command, shape); }, command.shape);
  }

  void Open() {
    const Surface surface = WrapPixels(target, CairoFormat(target.Format()), rows);
    cairo_surface_set_device_offset(surface.get(), 0, -rows.top);
    cairo.reset(cairo_create(surface.get()));
    clip = rows;
    source.reset();
  }

  // Cairo has no operator that keeps the larger value, so the shape is drawn by itself first, into
  // a group over the pixels that it may touch in this band, and then merged. A group needs no
  // context of its own: Cairo's pool of them has fewer places than there may be bands.
  void KeepMaximum(const Command& command) {
    const PixelBox area = command.bounds.Intersection(command.clip).Intersection(rows);
    if (area.IsEmpty()) return;
    cairo_t* const drawing = cairo.get();
    cairo_surface_t* const surface = cairo_get_target(drawing);
    SetClip(area);
    cairo_push_group_with_content(drawing, cairo_surface_get_content(surface));
    Paint(command, CAIRO_OPERATOR_OVER);
    cairo_pattern_t* const group = cairo_pop_group(drawing);
    // The context keeps the group, and lets it go with the next colour that it is given.
    cairo_set_source(drawing, group);
    cairo_pattern_destroy(group);
    source.reset();
    cairo_surface_t* alone = nullptr;
    if (cairo_status(drawing) != CAIRO_STATUS_SUCCESS ||
        cairo_pattern_get_surface(group, &alone) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(alone) != CAIRO_SURFACE_TYPE_IMAGE) {
      return;
    }

    // In user space, which is the target's, the group is where the clip was.
    double x = 0;
    double y = 0;
    cairo_surface_get_device_offset(alone, &x, &y);
    const long left = area.left + std::lround(x);
    const long top = area.top + std::lround(y);
    if (left < 0 || top < 0 || left + area.Width() > cairo_image_surface_get_width(alone) ||
        top + area.Height() > cairo_image_surface_get_height(alone)) {
      return;
    }
    cairo_surface_flush(alone);
    cairo_surface_flush(surface);
    const std::size_t offset = area.left * target.BytesPerPixel();
    const std::size_t bytes = area.Width() * target.BytesPerPixel();
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(alone));
    const std::uint8_t* from =
        cairo_image_surface_get_data(alone) + top * stride + left * target.BytesPerPixel();
    for (int row = area.top; row < area.bottom; ++row, from += stride) {
      std::uint8_t* const to = target.Row(row) + offset;
      std::transform(to, to + bytes, from, to,
                     [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); });
    }
    cairo_surface_mark_dirty(surface);
  }

  void SetClip(const PixelBox& box) {
    if (std::exchange(clip, box) == box) return;
    cairo_reset_clip(cairo.get());
    // The band's own surface bounds it already.
    if (box == rows) return;
    cairo_identity_matrix(cairo.get());
    cairo_rectangle(cairo.get(), box.left, box.top, box.Width(), box.Height());
    cairo_clip(cairo.get());
  }

  PixelBuffer& target;
  const PixelBox rows;
  PixelBox clip;
  std::optional<D2D1_COLOR_F> source;
  Context cairo;
};

}  // namespace

cairo_format_t CairoFormat(PixelFormat format) {
  if (format == PixelFormat::A8) return CAIRO_FORMAT_A8;
  return format == PixelFormat::BGR32 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
}

Surface WrapPixels(const PixelBuffer& pixels) {
  return WrapPixels(pixels, CairoFormat(pixels.Format()),
                    {0, 0, static_cast<int>(pixels.Width()), static_cast<int>(pixels.Height())});
}

void AppendPath(cairo_t* cairo, const Path& path) {
  const bool winding = path.fillMode == D2D1_FILL_MODE_WINDING;
  cairo_set_fill_rule(cairo, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  path.ForEachPart([&](const Path& part) { AppendSteps(cairo, part); });
}

void DrawBand(PixelBuffer& target, int top, int bottom, std::span<const Command> commands) {
  Band band(target, top, bottom);
  for (const Command& command : commands) band.Run(command);
}

}  // namespace VemraDX::platform::detail
