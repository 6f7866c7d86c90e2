#include "vemra/ink/DXConstantWidthStroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX {
namespace {

constexpr float MarkerAlpha = 0.5F;
// A new piece is renewed in boxes about this many pixels long, or as long as the ink is wide, and
// in one box when it would take more than so many.
constexpr float BoxSpan = 16;
constexpr float MaxBoxes = 4096;

D2D1_COLOR_F StrokeDrawColor(const IConstantWidthStroke& stroke) {
  if (stroke.StrokeType() == ConstantWidthStrokeType::Eraser) return {};
  D2D1_COLOR_F color = ColorToColorF(stroke.Color());
  if (stroke.StrokeType() == ConstantWidthStrokeType::Marker) color.a = MarkerAlpha;
  return color;
}

void AddLines(ID2D1GeometrySink& sink, std::span<const D2D_POINT_2F> points) {
  for (const D2D_POINT_2F& point : points.subspan(1)) sink.AddLine(point);
}

void AddCurves(ID2D1GeometrySink& sink, std::span<const D2D_POINT_2F> points) {
  sink.AddLine(Midpoint(points[0], points[1]));
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    sink.AddQuadraticBezier(points[i], Midpoint(points[i], points[i + 1]));
  }
}

D2D_RECT_F BoundsOf(std::span<const D2D_POINT_2F> points) {
  D2D_RECT_F box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const auto& [x, y] : points.subspan(1)) {
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
           std::max(box.bottom, y)};
  }
  return box;
}

/// Boxes that together hold every point within `reach` of the polyline, each made of a run of it no
/// longer than `span` either way. A segment longer than that is cut into even lengths. One box for
/// the whole when that would take too many.
std::vector<D2D_RECT_F> BoxesAlong(std::span<const D2D_POINT_2F> points, float span, float reach) {
  float length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
  std::vector<D2D_RECT_F> boxes;
  if (!(length / span < MaxBoxes)) {
    boxes.push_back(Inflated(BoundsOf(points), reach));
    return boxes;
  }
  D2D_RECT_F box = BoundsOf(points.first(1));
  D2D_POINT_2F last = points[0];
  const auto add = [&](D2D_POINT_2F at) {
    const D2D_RECT_F grown{std::min(box.left, at.x), std::min(box.top, at.y),
                           std::max(box.right, at.x), std::max(box.bottom, at.y)};
    if (grown.right - grown.left <= span && grown.bottom - grown.top <= span) {
      box = grown;
    } else {
      boxes.push_back(Inflated(box, reach));
      box = BoundsOf(std::array{last, at});
    }
    last = at;
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const D2D_POINT_2F a = points[i - 1];
    const D2D_POINT_2F b = points[i];
    const int steps = static_cast<int>(std::ceil(Distance(a, b) / span));
    for (int step = 1; step < steps; ++step) {
      const float t = static_cast<float>(step) / static_cast<float>(steps);
      add({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    add(b);
  }
  boxes.push_back(Inflated(box, reach));
  return boxes;
}

/// Canvas units to a pixel of the target, or nothing when its transform turns or is singular. A
/// target of a high resolution has more than one pixel to a DIP.
std::optional<float> PixelSize(const ID2D1RenderTarget& target) {
  const Matrix3x2F m = target.GetTransform();
  const Dpi dpi = target.GetDpi();
  const float scale = std::min(std::abs(m.m11) * dpi.x, std::abs(m.m22) * dpi.y) / DefaultDpi;
  if (m.m12 != 0 || m.m21 != 0 || !(scale > 0) || !std::isfinite(1 / scale)) return std::nullopt;
  return 1 / scale;
}

/// Where the target's pixels lie in canvas units; its transform neither turns nor is singular.
SegmentGrid::PixelLattice PixelsOf(const ID2D1RenderTarget& target) {
  const Matrix3x2F m = target.GetTransform();
  const Dpi dpi = target.GetDpi();
  return {{-m.dx / m.m11, -m.dy / m.m22},
          {DefaultDpi / (dpi.x * std::abs(m.m11)), DefaultDpi / (dpi.y * std::abs(m.m22))}};
}

/// The target's pixels in canvas units, or nothing when its transform turns or is singular.
std::optional<D2D_RECT_F> AreaOf(const ID2D1RenderTarget& target) {
  const Matrix3x2F m = target.GetTransform();
  const auto inverse = m.Inverted();
  if (!target.GetBitmap() || !inverse || m.m12 != 0 || m.m21 != 0) return std::nullopt;
  const SizeU pixels = target.GetBitmap()->GetPixelSize();
  const Dpi dpi = target.GetDpi();
  const D2D_POINT_2F a = inverse->TransformPoint({0, 0});
  const D2D_POINT_2F b =
      inverse->TransformPoint({static_cast<float>(pixels.width) * DefaultDpi / dpi.x,
                               static_cast<float>(pixels.height) * DefaultDpi / dpi.y});
  return D2D_RECT_F{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

DXConstantWidthStroke::DXConstantWidthStroke(std::shared_ptr<IDXResources> resources,
                                             const std::shared_ptr<ConstantWidthStroke>& stroke)
    : DXStroke(std::move(resources), stroke, StrokeDrawColor(*stroke)) {}

bool DXConstantWidthStroke::HasDeviceResources() const {
  const std::lock_guard guard(lock);
  return strokeStyle != nullptr;
}

void DXConstantWidthStroke::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  strokeStyle.reset();
  geometry.reset();
}

void DXConstantWidthStroke::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  strokeStyle.reset();
  geometry.reset();
  if (!resources->IsReady()) return;
  strokeStyle = resources->GetD2DFactory().CreateStrokeStyle(
      {.cap = D2D1_CAP_STYLE_ROUND, .lineJoin = D2D1_LINE_JOIN_ROUND, .miterLimit = 1});
}

void DXConstantWidthStroke::EnsureDeviceResources() {
  if (!HasDeviceResources()) CreateDeviceResources();
}

std::uint32_t DXConstantWidthStroke::Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) {
  const std::lock_guard guard(lock);
  if (!CanDraw()) return fromPoint;
  if (fromPoint > 0 || !smoother.IsFinished())
    return DrawFrom(target, fromPoint, color).drawnPoints;
  if (!geometry) geometry = BuildConstantWidthGeometry(RemainderFrom(0).points);
  if (geometry) Stroke(target, *geometry, color);
  return 0;
}

DXInkObject::MaskResult DXConstantWidthStroke::DrawMask(ID2D1RenderTarget& target,
                                                        std::uint32_t fromPoint) {
  const std::lock_guard guard(lock);
  if (!CanDraw()) return {fromPoint, color};
  if (fromPoint == 0 || smoother.IsFinished()) return DrawFrom(target, fromPoint, MaskColor);
  return ContinueMask(target, fromPoint);
}

// A piece that began at the end of the last one would cover that end's round cap a second time, and
// with it the rim of that cap. So the neighbourhood of the new piece is cleared and every segment
// that reaches into it is stroked again, as one shape: within it the mask is then what one drawing
// of the whole polyline gives, but for the rasteriser's rounding, and outside it nothing changes.
// The grid finds those segments, and leaves out the ones that change no pixel there.
//
// The neighbourhood is a run of small boxes along the piece, each renewed by itself: a long
// slanting piece would otherwise renew the square it spans, and with it all the earlier segments
// that cross that square without coming near the piece.
DXInkObject::MaskResult DXConstantWidthStroke::ContinueMask(ID2D1RenderTarget& target,
                                                            std::uint32_t fromPoint) {
  const auto pixel = PixelSize(target);
  // Antialiasing reaches a pixel beyond the ink, and the clip is rounded to whole pixels.
  const float reach = stroke->Width() * 0.5F + (pixel ? 2 * *pixel : 0);
  // A stroke without width shows nothing, though the cells about it would seem covered.
  if (!pixel || !std::isfinite(reach) || !(stroke->Width() > 0)) {
    return DrawFrom(target, fromPoint, MaskColor);
  }
  // The grid notes what lies about the target, and some way beyond for a pan; a view beyond that
  // takes a new grid, as a zoom does.
  const std::optional<D2D_RECT_F> area = AreaOf(target);
  const D2D_RECT_F view = area.value_or(SegmentGrid::Everywhere);
  if (!maskGrid || !maskGrid->Fits(stroke->Width(), *pixel, view)) {
    const float panning = std::max(view.right - view.left, view.bottom - view.top) / 2;
    maskGrid.emplace(stroke->Width(), *pixel, area ? Inflated(view, panning) : view);
  }
  maskGrid->Extend(stroke->Points().From(maskGrid->Points().size()));
  const std::span<const D2D_POINT_2F> points = maskGrid->Points();
  const auto count = static_cast<std::uint32_t>(points.size());
  if (count <= fromPoint) return {fromPoint, color};
  const std::span<const D2D_POINT_2F> piece = points.subspan(fromPoint - 1);
  const D2D_RECT_F renewed = Inflated(BoundsOf(piece), reach);
  if (!std::isfinite(renewed.left + renewed.right) ||
      !std::isfinite(renewed.top + renewed.bottom)) {
    return DrawFrom(target, fromPoint, MaskColor);
  }

  const auto brush = PrepareBrush(target, MaskColor);
  // A box beyond the target, whose clip would hold no pixel, is not worth its segments: a piece
  // that comes from far away would otherwise cost a box for every few pixels of the way.
  for (const D2D_RECT_F& box : BoxesAlong(piece, std::max(BoxSpan * *pixel, 2 * reach), reach)) {
    if (!area || Overlap(box, Inflated(*area, *pixel))) Renew(target, *brush, box, *pixel);
  }
  return {count, color, renewed};
}

void DXConstantWidthStroke::Renew(ID2D1RenderTarget& target, const ID2D1SolidColorBrush& brush,
                                  const D2D_RECT_F& box, float pixel) {
  const std::span<const D2D_POINT_2F> points = maskGrid->Points();
  // Also the segments whose pixels reach into a pixel beyond the box, as the clip is rounded. Of
  // each, only the part that comes that near is stroked: the ink of the rest, its caps included,
  // stays outside.
  const D2D_RECT_F touched = Inflated(box, stroke->Width() * 0.5F + 3 * pixel);
  auto [redrawn, covered] = maskGrid->Near(Inflated(box, pixel));
  const std::vector<D2D_RECT_F> full = maskGrid->FullPixels(box, PixelsOf(target));
  covered.insert(covered.end(), full.begin(), full.end());
  const auto path = resources->GetD2DFactory().CreatePathGeometry();
  const auto sink = path->Open();
  sink->SetSegmentFlags(D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN);
  sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
  // Segments that follow each other make one figure, so that they join as the whole stroke does.
  bool open = false;
  std::uint32_t last = 0;
  for (const std::uint32_t segment : redrawn) {
    const auto part = PartWithin(points[segment], points[segment + 1], touched);
    if (!part) continue;
    const bool follows = open && last + 1 == segment && part->from == points[segment];
    if (!follows) {
      if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
      sink->BeginFigure(part->from);
    }
    sink->AddLine(part->to);
    // A segment cut short ends its figure, as the next one does not begin where it ends.
    open = part->to == points[segment + 1];
    if (!open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
    last = segment;
  }
  if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->Close();

  target.PushAxisAlignedClip(box);
  const ScopeExit unclip([&target] {
    target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    target.PopAxisAlignedClip();
  });
  target.Clear();
  if (!covered.empty()) {
    // Whole pixels of ink are set outright; stroking them again leaves them as they are.
    target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    target.FillGeometry(*Boxes(covered), brush);
    target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  }
  target.DrawGeometry(*path, brush, stroke->Width(), *strokeStyle);
}

std::shared_ptr<ID2D1Geometry> DXConstantWidthStroke::Boxes(
    std::span<const D2D_RECT_F> boxes) const {
  auto path = resources->GetD2DFactory().CreatePathGeometry();
  const auto sink = path->Open();
  sink->SetFillMode(D2D1_FILL_MODE_WINDING);
  for (const D2D_RECT_F& box : boxes) {
    sink->BeginFigure({box.left, box.top});
    sink->AddLine({box.right, box.top});
    sink->AddLine({box.right, box.bottom});
    sink->AddLine({box.left, box.bottom});
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  }
  sink->Close();
  return path;
}

std::shared_ptr<ID2D1Geometry> DXConstantWidthStroke::BuildConstantWidthGeometry(
    std::span<const D2D_POINT_2F> points) const {
  if (points.empty()) return nullptr;
  if (points.size() == 1) return resources->GetD2DFactory().CreateEllipseGeometry({points[0]});
  const auto addSegments = smoother.IsFinished() && points.size() > 2 ? AddCurves : AddLines;
  return BuildFigure(points[0], D2D1_FIGURE_END_OPEN,
                     [&](ID2D1GeometrySink& sink) { addSegments(sink, points); });
}

DXInkObject::MaskResult DXConstantWidthStroke::DrawFrom(ID2D1RenderTarget& target,
                                                        std::uint32_t fromPoint, D2D1_COLOR_F ink) {
  const auto [points, drawnPoints] = RemainderFrom(fromPoint);
  const auto path = BuildConstantWidthGeometry(points);
  if (!path) return {drawnPoints, color};
  Stroke(target, *path, ink);
  const float radius = std::abs(stroke->Width()) / 2;
  return {drawnPoints, color,
          DiscBounds(std::span(points), [radius](const D2D_POINT_2F&) { return radius; })};
}

void DXConstantWidthStroke::Stroke(ID2D1RenderTarget& target, const ID2D1Geometry& path,
                                   D2D1_COLOR_F ink) const {
  target.DrawGeometry(path, *PrepareBrush(target, ink), stroke->Width(), *strokeStyle);
}

}  // namespace VemraDX
