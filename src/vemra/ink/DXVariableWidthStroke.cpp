/*
 * Fills one band per pair of neighbouring points and one circle per point. Draw and DrawMask
 * differ only in ink and share DrawFrom, which works under the lock on the points from fromPoint
 * on. The count it answers serves as the next fromPoint, so a growing stroke is drawn piece by
 * piece.
 */
#include "vemra/ink/DXVariableWidthStroke.h"

namespace VemraDX {
namespace {

constexpr float EqualWidthTolerance = 0.001F;

D2D_POINT_2F NormalizeVector(float x, float y) {
  const float length = Length(x, y);
  return length > 0 ? D2D_POINT_2F{x / length, y / length} : D2D_POINT_2F{};
}

D2D_POINT_2F OnCircle(THICK_POINT_2F centre, D2D_POINT_2F direction) {
  const float radius = centre.width * 0.5F;
  return {centre.x + radius * direction.x, centre.y + radius * direction.y};
}

}  // namespace

std::optional<std::array<D2D_POINT_2F, 4>> SegmentQuad(THICK_POINT_2F a, THICK_POINT_2F b) {
  const auto between = [&](D2D_POINT_2F oneSide, D2D_POINT_2F otherSide) {
    // The corners run along one side from a to b and back along the other, so the outline does not
    // cross itself.
    return std::array{OnCircle(a, oneSide), OnCircle(b, oneSide), OnCircle(b, otherSide),
                      OnCircle(a, otherSide)};
  };
  const float widthChange = std::abs(a.width - b.width);
  if (widthChange < EqualWidthTolerance) {
    const D2D_POINT_2F along = NormalizeVector(b.x - a.x, b.y - a.y);
    return between({-along.y, along.x}, {along.y, -along.x});
  }

  // From the larger circle to the smaller; the tangents touch both at this angle to either side.
  const D2D_POINT_2F d =
      a.width > b.width ? D2D_POINT_2F{b.x - a.x, b.y - a.y} : D2D_POINT_2F{a.x - b.x, a.y - b.y};
  // Widths 10 and 4 with centres 6 apart give acos(3 / 6), so the tangents touch at 60 degrees to
  // either side of d.
  const float theta = std::acos(widthChange * 0.5F / Length(d.x, d.y));
  // With one circle inside the other the ratio exceeds 1, and acos gives NaN.
  if (!std::isfinite(theta)) return std::nullopt;
  // The cosine is the same for both angles; only the sign of the sine picks the side.
  const auto turned = [d, cosine = std::cos(theta)](float sine) {
    return NormalizeVector(d.x * cosine - d.y * sine, d.x * sine + d.y * cosine);
  };
  const float sine = std::sin(theta);
  return between(turned(-sine), turned(sine));
}

std::uint32_t DXVariableWidthStroke::Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) {
  return DrawFrom(target, fromPoint, color).drawnPoints;
}

DXInkObject::MaskResult DXVariableWidthStroke::DrawMask(ID2D1RenderTarget& target,
                                                        std::uint32_t fromPoint) {
  return DrawFrom(target, fromPoint, MaskColor);
}

DXInkObject::MaskResult DXVariableWidthStroke::DrawFrom(ID2D1RenderTarget& target,
                                                        std::uint32_t fromPoint, D2D1_COLOR_F ink) {
  const std::lock_guard guard(lock);
  const auto [points, drawnPoints] = RemainderFrom(fromPoint);
  // Answering fromPoint unchanged leaves these points to be drawn by a later call.
  if (!resources->IsReady() || points.empty()) return {fromPoint, color};

  const auto brush = PrepareBrush(target, ink);
  // A single point has no band, only its circle.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto quad = SegmentQuad(points[i], points[i + 1]);
    if (!quad) continue;
    const auto addSides = [&](ID2D1GeometrySink& sink) {
      for (const int corner : {1, 2, 3, 0}) sink.AddLine((*quad)[corner]);
    };
    target.FillGeometry(*BuildFigure(quad->front(), D2D1_FIGURE_END_CLOSED, addSides), *brush);
  }
  // The circle of the point that this drawing joins on to was filled by the one before: a second
  // fill would thicken its antialiased rim.
  for (const auto& [x, y, width] : std::span(points).subspan(fromPoint == 0 ? 0 : 1)) {
    target.FillEllipse({{x, y}, width * 0.5F, width * 0.5F}, *brush);
  }
  // The bounds take in the joining point too, as its band is new even though its circle is not.
  return {drawnPoints, color, DiscBounds(std::span(points), [](const THICK_POINT_2F& point) {
            return std::abs(point.width) / 2;
          })};
}

}  // namespace VemraDX
