#include "vemra/ink/DXConstantWidthStroke.h"

#include <algorithm>
#include <optional>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX {
namespace {

constexpr float MarkerAlpha = 0.5F;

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

/// Reaches `by` further on every side.
D2D_RECT_F Inflated(D2D_RECT_F box, float by) {
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

D2D_RECT_F BoundsOf(std::span<const D2D_POINT_2F> points) {
  D2D_RECT_F box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const auto& [x, y] : points.subspan(1)) {
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
           std::max(box.bottom, y)};
  }
  return box;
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
DXInkObject::MaskResult DXConstantWidthStroke::ContinueMask(ID2D1RenderTarget& target,
                                                            std::uint32_t fromPoint) {
  const auto pixel = PixelSize(target);
  // Antialiasing reaches a pixel beyond the ink, and the clip is rounded to whole pixels.
  const float reach = stroke->Width() * 0.5F + (pixel ? 2 * *pixel : 0);
  // A stroke without width shows nothing, though the cells about it would seem covered.
  if (!pixel || !std::isfinite(reach) || !(stroke->Width() > 0)) {
    return DrawFrom(target, fromPoint, MaskColor);
  }
  if (!maskGrid || !maskGrid->Fits(stroke->Width(), *pixel)) {
    maskGrid.emplace(stroke->Width(), *pixel);
  }
  maskGrid->Extend(stroke->Points().From(maskGrid->Points().size()));
  const std::span<const D2D_POINT_2F> points = maskGrid->Points();
  const auto count = static_cast<std::uint32_t>(points.size());
  if (count <= fromPoint) return {fromPoint, color};
  const D2D_RECT_F renewed = Inflated(BoundsOf(points.subspan(fromPoint - 1)), reach);
  if (!std::isfinite(renewed.left + renewed.right) ||
      !std::isfinite(renewed.top + renewed.bottom)) {
    return DrawFrom(target, fromPoint, MaskColor);
  }

  Renew(target, *PrepareBrush(target, MaskColor), renewed, *pixel);
  return {count, color, renewed};
}

void DXConstantWidthStroke::Renew(ID2D1RenderTarget& target, const ID2D1SolidColorBrush& brush,
                                  const D2D_RECT_F& box, float pixel) {
  const std::span<const D2D_POINT_2F> points = maskGrid->Points();
  // Also the segments whose pixels reach into a pixel beyond the box, as the clip is rounded.
  const D2D_RECT_F touched = Inflated(box, stroke->Width() * 0.5F + 3 * pixel);
  auto [redrawn, covered] = maskGrid->Near(Inflated(box, pixel));
  std::erase_if(redrawn, [&](std::uint32_t segment) {
    return !Overlap(BoundsOf(points.subspan(segment, 2)), touched);
  });
  const auto path = resources->GetD2DFactory().CreatePathGeometry();
  const auto sink = path->Open();
  sink->SetSegmentFlags(D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN);
  sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
  // Segments that follow each other make one figure, so that they join as the whole stroke does.
  for (std::size_t i = 0; i < redrawn.size(); ++i) {
    sink->BeginFigure(points[redrawn[i]]);
    sink->AddLine(points[redrawn[i] + 1]);
    for (; i + 1 < redrawn.size() && redrawn[i + 1] == redrawn[i] + 1; ++i) {
      sink->AddLine(points[redrawn[i + 1] + 1]);
    }
    sink->EndFigure(D2D1_FIGURE_END_OPEN);
  }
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
