#pragma once

#include "vemra/ink/DXInkObject.h"
#include "vemra/ink/StrokeSmoother.h"

namespace VemraDX {

/// What the drawing objects of both strokes share: the input, the identity and the colour.
template <class Stroke, class StrokePoint>
class DXStroke : public DXInkObject {
 public:
  /// Answers how many points the public stroke gained.
  std::int32_t AddPoint(StrokePoint point) {
    const std::lock_guard guard(lock);
    return smoother.AddPoint(point);
  }

  void Finish() override {
    const std::lock_guard guard(lock);
    smoother.Finish();
  }

  Guid Id() const override { return stroke->Id(); }
  void RenewId() override { stroke->RenewId(); }
  bool IsOpaqueOrClear() const override { return Replaces(color); }
  std::shared_ptr<IInkObject> GetInkObject() const override { return stroke; }

 protected:
  static constexpr D2D1_COLOR_F MaskColor{0, 0, 0, 1};

  /// The points that a drawing has to cover, and the stroke's count of points when they were read.
  struct Remainder {
    std::vector<StrokePoint> points;
    std::uint32_t drawnPoints = 0;
  };

  DXStroke(std::shared_ptr<IDXResources> resources, std::shared_ptr<Stroke> publicStroke,
           D2D1_COLOR_F color)
      : resources(std::move(resources)),
        stroke(std::move(publicStroke)),
        color(color),
        smoother(stroke->Points()) {}

  /// Begins with the last point that was drawn, to join on to it. Empty when nothing follows that.
  Remainder RemainderFrom(std::uint32_t fromPoint) const {
    const std::uint32_t start = fromPoint == 0 ? 0 : fromPoint - 1;
    auto points = stroke->Points().From(start);
    const auto count = static_cast<std::uint32_t>(start + points.size());
    if (count <= fromPoint) return {{}, fromPoint};
    return {std::move(points), count};
  }

  /// The box around the discs of `radius (point)` about the points: a stroke of them, with round
  /// ends and joins, lies within it. NoBox for no points.
  template <class Radius>
  static D2D_RECT_F DiscBounds(std::span<const StrokePoint> points, Radius radius) {
    D2D_RECT_F box = NoBox;
    for (const StrokePoint& point : points) {
      const float r = radius(point);
      box = {std::min(box.left, point.x - r), std::min(box.top, point.y - r),
             std::max(box.right, point.x + r), std::max(box.bottom, point.y + r)};
    }
    return box;
  }

  /// Also sets the blend: copying is what lets clear ink erase.
  static std::shared_ptr<ID2D1SolidColorBrush> PrepareBrush(ID2D1RenderTarget& target,
                                                            D2D1_COLOR_F ink) {
    target.SetPrimitiveBlend(Replaces(ink) ? D2D1_PRIMITIVE_BLEND_COPY
                                           : D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
    return target.CreateSolidColorBrush(ink);
  }

  /// A path of one figure, whose segments `addSegments` gives to the sink.
  template <class AddSegments>
  std::shared_ptr<ID2D1Geometry> BuildFigure(D2D_POINT_2F start, D2D1_FIGURE_END end,
                                             AddSegments addSegments) const {
    auto path = resources->GetD2DFactory().CreatePathGeometry();
    const auto sink = path->Open();
    sink->SetSegmentFlags(D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN);
    sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
    sink->BeginFigure(start);
    addSegments(*sink);
    sink->EndFigure(end);
    sink->Close();
    return path;
  }

  const std::shared_ptr<IDXResources> resources;
  mutable CriticalSection lock;
  const std::shared_ptr<Stroke> stroke;
  const D2D1_COLOR_F color;
  StrokeSmoother<StrokePoint> smoother;

 private:
  static bool Replaces(D2D1_COLOR_F ink) { return ink.a == 1 || ink.a == 0; }
};

}  // namespace VemraDX
