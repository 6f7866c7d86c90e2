#include "vemra/ink/DXConstantWidthStroke.h"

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
  if (fromPoint > 0 || !smoother.IsFinished()) return DrawFrom(target, fromPoint, color);
  if (!geometry) geometry = BuildConstantWidthGeometry(RemainderFrom(0).points);
  if (geometry) Stroke(target, *geometry, color);
  return 0;
}

DXInkObject::MaskResult DXConstantWidthStroke::DrawMask(ID2D1RenderTarget& target,
                                                        std::uint32_t fromPoint) {
  const std::lock_guard guard(lock);
  return {CanDraw() ? DrawFrom(target, fromPoint, MaskColor) : fromPoint, color};
}

std::shared_ptr<ID2D1Geometry> DXConstantWidthStroke::BuildConstantWidthGeometry(
    std::span<const D2D_POINT_2F> points) const {
  if (points.empty()) return nullptr;
  if (points.size() == 1) return resources->GetD2DFactory().CreateEllipseGeometry({points[0]});
  const auto addSegments = smoother.IsFinished() && points.size() > 2 ? AddCurves : AddLines;
  return BuildFigure(points[0], D2D1_FIGURE_END_OPEN,
                     [&](ID2D1GeometrySink& sink) { addSegments(sink, points); });
}

std::uint32_t DXConstantWidthStroke::DrawFrom(ID2D1RenderTarget& target, std::uint32_t fromPoint,
                                              D2D1_COLOR_F ink) {
  const auto [points, drawnPoints] = RemainderFrom(fromPoint);
  if (const auto path = BuildConstantWidthGeometry(points)) Stroke(target, *path, ink);
  return drawnPoints;
}

void DXConstantWidthStroke::Stroke(ID2D1RenderTarget& target, const ID2D1Geometry& path,
                                   D2D1_COLOR_F ink) const {
  target.DrawGeometry(path, *PrepareBrush(target, ink), stroke->Width(), *strokeStyle);
}

}  // namespace VemraDX
