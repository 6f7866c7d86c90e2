#include "vemra/platform/graphics/detail/Band.h"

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
    SetClip(command.clip.Intersection(rows));
    cairo_set_matrix(cairo.get(), &command.matrix);
    cairo_set_operator(cairo.get(), command.blend);
    cairo_set_antialias(cairo.get(), command.antialias);
    // Each new source takes a pattern from a pool that all threads share, and gives one back.
    // The shapes restore the source that they change.
    if (std::exchange(source, command.color) != command.color) {
      const D2D1_COLOR_F& color = command.color;
      cairo_set_source_rgba(cairo.get(), color.r, color.g, color.b, color.a);
    }
    std::visit([&](const auto& shape) { Draw(cairo.get(), command, shape); }, command.shape);
  }

 private:
  void Open() {
    const Surface surface = WrapPixels(target, CairoFormat(target.Format()), rows);
    cairo_surface_set_device_offset(surface.get(), 0, -rows.top);
    cairo.reset(cairo_create(surface.get()));
    clip = rows;
    source.reset();
  }

  void SetClip(const PixelBox& box) {
    if (std::exchange(clip, box) == box) return;
    cairo_reset_clip(cairo.get());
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
