/*
 * Builds paths through a sink that checks the order of its calls, and computes bounds and unions
 * of finished ones. Open hands out the sink, which gathers figures in a path of its own; Close
 * moves that path into the geometry. The order is BeginFigure, segments, EndFigure, repeated for
 * each figure, then Close.
 */
#include "vemra/platform/graphics/ID2D1Geometry.h"

#include "vemra/platform/graphics/GraphicsErrors.h"
#include "vemra/platform/graphics/detail/Path.h"

namespace VemraDX::platform {
namespace {

const std::shared_ptr<const detail::Path>& ClosedPathOf(const ID2D1Geometry& geometry) {
  if (geometry.GetPath()) return geometry.GetPath();
  throw Exception(D2DERR_WRONG_STATE, "The path's sink has not been closed");
}

}  // namespace

class ID2D1PathGeometry::Sink final : public ID2D1GeometrySink {
 public:
  explicit Sink(std::shared_ptr<ID2D1PathGeometry> geometry) : geometry(std::move(geometry)) {
    path.steps.reserve(6);  // Ink makes its quadrilaterals by the hundred thousand.
  }

  void SetFillMode(D2D1_FILL_MODE mode) override { path.fillMode = mode; }

  void SetSegmentFlags(D2D1_PATH_SEGMENT flags) override {
    path.roundJoins = flags == D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN;
  }

  void BeginFigure(D2D_POINT_2F start) override {
    if (Advance(State::BetweenFigures, State::InFigure)) path.MoveTo(start);
  }

  void AddLine(D2D_POINT_2F end) override {
    if (AcceptsSegment()) path.LineTo(end);
  }

  void AddBezier(D2D_POINT_2F control1, D2D_POINT_2F control2, D2D_POINT_2F end) override {
    if (AcceptsSegment()) path.CurveTo(control1, control2, end);
  }

  void AddQuadraticBezier(D2D_POINT_2F control, D2D_POINT_2F end) override {
    // Raises the quadratic curve to a cubic one by going two thirds of the way from each end to
    // the control point. From (0, 0) with control (3, 3) to (6, 0), the cubic's controls are (2,
    // 2) and (4, 2).
    const auto towardsControl = [&](D2D_POINT_2F from) {
      return D2D_POINT_2F{from.x + (control.x - from.x) * 2 / 3,
                          from.y + (control.y - from.y) * 2 / 3};
    };
    if (AcceptsSegment()) path.CurveTo(towardsControl(path.Current()), towardsControl(end), end);
  }

  void AddArc(const D2D1_ARC_SEGMENT& arc) override {
    if (AcceptsSegment()) path.ArcTo(arc);
  }

  void EndFigure(D2D1_FIGURE_END end) override {
    // Advance comes first, so a misplaced call is noted for either kind of end.
    if (Advance(State::InFigure, State::BetweenFigures) && end == D2D1_FIGURE_END_CLOSED) {
      path.Close();
    }
  }

  void Close() override {
    // A sink without figures closes with an empty path. A second Close throws, and the geometry
    // keeps the path from the first.
    if (!Advance(State::BetweenFigures, State::Finished)) {
      throw Exception(D2DERR_WRONG_STATE,
                      "The path has a segment outside a figure, or a figure that was not ended");
    }
    geometry->path = std::make_shared<detail::Path>(std::move(path));
  }

 private:
  enum class State { BetweenFigures, InFigure, Finished };

  // A call in the wrong state finishes the sink without a path, so that Close fails.
  bool Advance(State expected, State next) {
    // No caller expects Finished, so once there the sink ignores later figures and segments.
    const bool isInOrder = state == expected;
    state = isInOrder ? next : State::Finished;
    return isInOrder;
  }

  bool AcceptsSegment() { return Advance(State::InFigure, State::InFigure); }

  // Shared ownership keeps the geometry alive until the sink has delivered its path.
  std::shared_ptr<ID2D1PathGeometry> geometry;
  detail::Path path;
  State state = State::BetweenFigures;
};

D2D_RECT_F ID2D1Geometry::GetBounds(const Matrix3x2F& worldTransform) const {
  return ClosedPathOf(*this)->TightBounds(worldTransform);
}

std::shared_ptr<ID2D1Geometry> ID2D1Geometry::CombineWithGeometry(
    const ID2D1Geometry& other) const {
  // These checks also make sure that both paths exist before Union dereferences them.
  if (ClosedPathOf(*this)->fillMode != D2D1_FILL_MODE_WINDING ||
      ClosedPathOf(other)->fillMode != D2D1_FILL_MODE_WINDING) {
    throw Exception(E_NOTIMPL, "Only geometries with the winding fill mode can be combined");
  }
  return std::make_shared<ID2D1Geometry>(
      std::make_shared<detail::Path>(detail::Path::Union(path, other.path)));
}

std::unique_ptr<ID2D1GeometrySink> ID2D1PathGeometry::Open() {
  if (opened) throw Exception(D2DERR_WRONG_STATE, "A path can be opened only once");
  // Stays set even if the sink is dropped without Close, and the geometry then never gets a path.
  opened = true;
  return std::make_unique<Sink>(shared_from_this());
}

}  // namespace VemraDX::platform
