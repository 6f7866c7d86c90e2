#include "vemra/platform/graphics/detail/Band.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

// Cairo keeps a path that has only horizontal and vertical lines as boxes, which it rasterises
// otherwise than a polygon; and it drops a line that does not move. Offsets below this cannot
// tell such a path apart once Cairo has rounded it to its fixed point.
constexpr double SurelyApart = 1.0 / 32;

struct Point {
  double x = 0;
  double y = 0;
};

Point ToDevice(const cairo_matrix_t& m, D2D_POINT_2F point) {
  return {m.xx * point.x + m.xy * point.y + m.x0, m.yx * point.x + m.yy * point.y + m.y0};
}

bool IsSlanted(Point from, Point to) {
  return std::abs(to.x - from.x) >= SurelyApart && std::abs(to.y - from.y) >= SurelyApart;
}

// Cairo's scan converter follows a side from one row of samples to the next, 15 to a pixel, and a
// side that ends between two rows may reach past its end by as far as it runs across in one row;
// about half of that has been seen. A lone fill cuts such a reach off at its own columns.
constexpr double SampleRow = 1.0 / 15;

struct Extent {
  double left = std::numeric_limits<double>::infinity();
  double top = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();
  /// How far the scan converter may reach to either side.
  double reachLeft = std::numeric_limits<double>::infinity();
  double reachRight = -std::numeric_limits<double>::infinity();

  void Add(Point point) {
    left = std::min(left, point.x);
    top = std::min(top, point.y);
    right = std::max(right, point.x);
    bottom = std::max(bottom, point.y);
    reachLeft = std::min(reachLeft, point.x);
    reachRight = std::max(reachRight, point.x);
  }

  void AddSide(Point from, Point to) {
    const double rise = std::abs(to.y - from.y);
    // A level side adds no edge.
    if (rise == 0) return;
    const double overshoot = std::abs(to.x - from.x) / rise * SampleRow;
    reachLeft = std::min(reachLeft, std::min(from.x, to.x) - overshoot);
    reachRight = std::max(reachRight, std::max(from.x, to.x) + overshoot);
  }
};

// The corners of a polygon of straight lines that Cairo surely fills as a polygon, or nothing.
// Its first step must start a figure, or it would go on from the shape before it.
std::optional<Extent> PolygonExtent(const Path& path, const cairo_matrix_t& matrix) {
  if (path.parts || path.steps.empty() || path.steps.front().verb != Path::Verb::Move) return {};
  Extent extent;
  bool slanted = false;
  Point start;
  Point at;
  for (const auto& [verb, to] : path.steps) {
    const Point end = ToDevice(matrix, to[2]);
    switch (verb) {
      case Path::Verb::Move:
        // Cairo closes a figure that is left open.
        extent.AddSide(at, start);
        start = end;
        break;
      case Path::Verb::Line:
        slanted = slanted || IsSlanted(at, end);
        extent.AddSide(at, end);
        break;
      // Where Cairo's flattened curve reaches is not known here.
      case Path::Verb::Curve: return {};
      case Path::Verb::Close:
        slanted = slanted || IsSlanted(at, start);
        extent.AddSide(at, start);
        break;
    }
    at = verb == Path::Verb::Close ? start : end;
    extent.Add(at);
  }
  if (!slanted && !IsSlanted(at, start)) return {};
  extent.AddSide(at, start);
  return extent;
}

bool IsInvertible(const cairo_matrix_t& m) {
  const double determinant = m.xx * m.yy - m.yx * m.xy;
  return std::isfinite(determinant) && determinant != 0;
}

// The polygon of an ellipse that is not turned reaches as far as the ellipse.
std::optional<Extent> EllipseExtent(const D2D1_ELLIPSE& e, const cairo_matrix_t& matrix) {
  if (matrix.xy != 0 || matrix.yx != 0) return {};
  Extent extent;
  extent.Add(ToDevice(matrix, {e.point.x - e.radiusX, e.point.y - e.radiusY}));
  extent.Add(ToDevice(matrix, {e.point.x + e.radiusX, e.point.y + e.radiusY}));
  if (extent.right - extent.left < SurelyApart || extent.bottom - extent.top < SurelyApart)
    return {};
  return extent;
}

// Cairo's scan converter may reach past a polygon's extent, into the next column, and only the
// range of columns of the fill cuts that off. So a shape may share a fill only when the reach of
// its sides keeps clear of the edges of its columns, and it lies wholly within `within`, where
// Cairo clips nothing of it.
bool IsSharable(const Command& command, const PixelBox& within) {
  if (command.blend == D2D1_PRIMITIVE_BLEND_MAX || command.antialias != CAIRO_ANTIALIAS_DEFAULT ||
      !IsInvertible(command.matrix)) {
    return false;
  }
  std::optional<Extent> extent;
  if (const auto* shape = std::get_if<EllipseShape>(&command.shape)) {
    extent = EllipseExtent(shape->ellipse, command.matrix);
  } else if (const auto* filled = std::get_if<FilledShape>(&command.shape)) {
    extent = PolygonExtent(*filled->path, command.matrix);
  }
  constexpr double Clearance = 1.0 / 32;
  return extent && extent->reachLeft - std::floor(extent->left) >= Clearance &&
         std::ceil(extent->right) - extent->reachRight >= Clearance &&
         extent->left >= within.left + 1 && extent->right <= within.right - 1 &&
         extent->top >= within.top + 1 && extent->bottom <= within.bottom - 1;
}

D2D1_FILL_MODE FillModeOf(const Command& command) {
  const auto* filled = std::get_if<FilledShape>(&command.shape);
  return filled ? filled->path->fillMode : Path().fillMode;
}

void AppendShape(cairo_t* cairo, const Command& command) {
  if (const auto* shape = std::get_if<EllipseShape>(&command.shape)) {
    AppendPath(cairo, Path::Ellipse(shape->ellipse));
  } else {
    AppendPath(cairo, *std::get<FilledShape>(command.shape).path);
  }
}

// Carries out commands within some rows of the target.
//
// Each fill costs Cairo the same fixed work, some of it on pools that all threads share, which
// limits how much bands gain. Cairo's scan converter, though, works one pixel row at a time, and
// gives shapes that share no row of pixels the same coverage in one fill as each would have alone.
// So fills of the same state whose shapes keep to rows of their own are gathered into one. A shape
// may join a fill that comes before other commands only when it touches none of their pixels, so
// every pixel still sees its shapes in the order in which they were given.
class Band {
 public:
  Band(PixelBuffer& target, int top, int bottom, bool gather)
      : target(target),
        rows{0, top, static_cast<int>(target.Width()), bottom},
        gather(gather),
        groupsInRow(gather ? static_cast<std::size_t>(bottom - top) : 0),
        spans(groupsInRow.size() * MaxGroups) {}

  void Add(const Command& command) {
    const PixelBox area = command.bounds.Intersection(rows);
    if (area.IsEmpty()) return;
    if (!gather) return Run(command);
    const bool isFill = command.blend != D2D1_PRIMITIVE_BLEND_MAX &&
                        (std::holds_alternative<FilledShape>(command.shape) ||
                         std::holds_alternative<EllipseShape>(command.shape));
    const bool sharable = isFill && IsSharable(command, command.clip.Intersection(rows));
    // A copy of nothing is a clear, which Cairo makes as such when the shape covers the surface.
    const bool mayClear = command.blend == D2D1_PRIMITIVE_BLEND_COPY && command.color.a < 0.004F;
    if (!isFill || (mayClear && !sharable)) {
      FlushAll();
      Run(command);
      // A clear may leave the surface marked as clear, which changes how Cairo draws the next
      // fill: that one has to be alone.
      sealNext = true;
      return;
    }
    Place(command, area, sharable);
  }

  /// Draws what is still gathered.
  void Finish() { FlushAll(); }

 private:
  // The fills that are still open to more shapes. More would find more shapes to gather, at the
  // cost of more work for each.
  static constexpr std::size_t MaxGroups = 64;
  // Cairo's work for one fill grows with the rows between its top and bottom.
  static constexpr int MaxGroupRows = 128;

  struct Span {
    int left = 0;
    int right = 0;
  };

  // Shapes in rows of their own, so they touch no pixel in common and may be drawn in any order.
  struct Group {
    /// Filled as one, in the state of the first.
    std::vector<const Command*> together;
    /// Drawn each by itself.
    std::vector<const Command*> alone;
    std::uint64_t order = 0;
    /// Takes no more shapes.
    bool sealed = false;
    /// The rows of its shapes.
    int top = 0;
    int bottom = 0;
  };

  static bool ShareState(const Command& a, const Command& b) {
    return a.color == b.color && a.blend == b.blend && a.antialias == b.antialias &&
           a.clip == b.clip && FillModeOf(a) == FillModeOf(b);
  }

  // Puts the command into the earliest group that it may join, or into a new one. A shape that is
  // not `sharable` is drawn by itself, but it may still keep to rows of a group.
  void Place(const Command& command, const PixelBox& area, bool sharable) {
    std::uint64_t inRows = 0;
    for (int row = area.top; row < area.bottom; ++row) inRows |= groupsInRow[RowIndex(row)];
    // When every open group has a shape in these rows, none can take this one: a drawing of many
    // shapes in the same few rows would otherwise pay for a search that cannot succeed.
    if (static_cast<std::uint64_t>(std::popcount(inRows)) < next - first) {
      // It has to be drawn after every fill that touches its pixels.
      std::uint64_t earliest = first;
      for (std::uint64_t rest = Touching(area); rest != 0; rest &= rest - 1) {
        earliest = std::max(earliest, groups[std::countr_zero(rest)].order + 1);
      }
      for (std::uint64_t order = earliest; order < next; ++order) {
        const std::size_t slot = order % MaxGroups;
        const Group& group = groups[slot];
        if ((inRows >> slot & 1) == 0 && !group.sealed &&
            std::max(group.bottom, area.bottom) - std::min(group.top, area.top) <= MaxGroupRows &&
            (!sharable || group.together.empty() || ShareState(*group.together.front(), command))) {
          return Join(slot, command, area, sharable);
        }
      }
    }
    if (next - first == MaxGroups) FlushFirst();
    const std::size_t slot = next % MaxGroups;
    groups[slot].order = next++;
    groups[slot].sealed = std::exchange(sealNext, false);
    groups[slot].top = area.top;
    groups[slot].bottom = area.bottom;
    Join(slot, command, area, sharable);
  }

  std::size_t RowIndex(int row) const { return static_cast<std::size_t>(row - rows.top); }

  // The open groups with a shape that may touch a pixel of `area`.
  std::uint64_t Touching(const PixelBox& area) const {
    std::uint64_t touched = 0;
    for (int row = area.top; row < area.bottom; ++row) {
      const std::size_t index = RowIndex(row);
      for (std::uint64_t rest = groupsInRow[index] & ~touched; rest != 0; rest &= rest - 1) {
        const auto slot = static_cast<std::size_t>(std::countr_zero(rest));
        const Span& span = spans[index * MaxGroups + slot];
        if (span.left < area.right && area.left < span.right) touched |= std::uint64_t{1} << slot;
      }
    }
    return touched;
  }

  void Join(std::size_t slot, const Command& command, const PixelBox& area, bool sharable) {
    Group& group = groups[slot];
    (sharable ? group.together : group.alone).push_back(&command);
    group.top = std::min(group.top, area.top);
    group.bottom = std::max(group.bottom, area.bottom);
    for (int row = area.top; row < area.bottom; ++row) {
      const std::size_t index = static_cast<std::size_t>(row - rows.top);
      groupsInRow[index] |= std::uint64_t{1} << slot;
      spans[index * MaxGroups + slot] = {area.left, area.right};
    }
  }

  void FlushAll() {
    while (first < next) FlushFirst();
  }

  void FlushFirst() {
    const std::size_t slot = first++ % MaxGroups;
    Group& group = groups[slot];
    for (const auto* members : {&group.together, &group.alone}) {
      for (const Command* member : *members) {
        const PixelBox area = member->bounds.Intersection(rows);
        for (int row = area.top; row < area.bottom; ++row) {
          groupsInRow[static_cast<std::size_t>(row - rows.top)] &= ~(std::uint64_t{1} << slot);
        }
      }
    }
    for (const Command* member : group.alone) Run(*member);
    if (group.together.size() == 1) {
      Run(*group.together.front());
    } else if (!group.together.empty()) {
      FillTogether(group.together);
    }
    group.together.clear();
    group.alone.clear();
  }

  void FillTogether(const std::vector<const Command*>& members) {
    const Command& state = *members.front();
    if (!cairo || cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) Open();
    SetClip(state.clip.Intersection(rows));
    SetState(state, BlendOf(state));
    cairo_t* const drawing = cairo.get();
    for (const Command* member : members) {
      cairo_set_matrix(drawing, &member->matrix);
      AppendShape(drawing, *member);
    }
    cairo_fill(drawing);
  }

  static cairo_operator_t BlendOf(const Command& command) {
    return command.blend == D2D1_PRIMITIVE_BLEND_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER;
  }

  void Run(const Command& command) {
    // An error sticks to Cairo's context and surface, and would swallow all later commands.
    if (!cairo || cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) Open();
    if (command.blend == D2D1_PRIMITIVE_BLEND_MAX) return KeepMaximum(command);
    SetClip(command.clip.Intersection(rows));
    Paint(command, BlendOf(command));
  }

  // The blend, antialiasing and colour of the command; the matrix is left as it is.
  void SetState(const Command& command, cairo_operator_t blend) {
    cairo_t* const drawing = cairo.get();
    cairo_set_operator(drawing, blend);
    cairo_set_antialias(drawing, command.antialias);
    // Each new source takes a pattern from a pool that all threads share, and gives one back.
    // The shapes restore the source that they change.
    if (std::exchange(source, command.color) != command.color) {
      const D2D1_COLOR_F& color = command.color;
      cairo_set_source_rgba(drawing, color.r, color.g, color.b, color.a);
    }
  }

  // With the command's matrix, blend and colour. The clip is the context's own.
  void Paint(const Command& command, cairo_operator_t blend) {
    cairo_set_matrix(cairo.get(), &command.matrix);
    SetState(command, blend);
    std::visit([&](const auto& shape) { Draw(cairo.get(), command, shape); }, command.shape);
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
  const bool gather;
  PixelBox clip;
  std::optional<D2D1_COLOR_F> source;
  Context cairo;

  /// For each row, a bit for each open group with a shape in it.
  std::vector<std::uint64_t> groupsInRow;
  /// For each row and group, the columns that its shape there may touch.
  std::vector<Span> spans;
  std::array<Group, MaxGroups> groups;
  /// The open groups are those from `first` up to `next`, in the order in which they are drawn.
  std::uint64_t first = 0;
  std::uint64_t next = 0;
  bool sealNext = false;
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

void DrawBand(PixelBuffer& target, int top, int bottom, std::span<const Command> commands,
              bool gather) {
  Band band(target, top, bottom, gather);
  for (const Command& command : commands) band.Add(command);
  band.Finish();
}

}  // namespace VemraDX::platform::detail
