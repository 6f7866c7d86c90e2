#pragma once

#include "vemra/ink/ConstantWidthStroke.h"
#include "vemra/ink/DXStroke.h"
#include "vemra/ink/SegmentGrid.h"

namespace VemraDX {

/// Draws a ConstantWidthStroke as a stroked path: a polyline while it is in progress, and a curve
/// once it is finished. That curve is kept until the device objects are released.
///
/// The mask of a stroke in progress must hold nothing else: going on with it redraws the
/// neighbourhood of the new piece.
class DXConstantWidthStroke final : public DXStroke<ConstantWidthStroke, D2D_POINT_2F> {
 public:
  DXConstantWidthStroke(std::shared_ptr<IDXResources> resources,
                        const std::shared_ptr<ConstantWidthStroke>& stroke);

  bool HasDeviceResources() const override;
  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  /// A finished stroke that is drawn from its start answers 0.
  std::uint32_t Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) override;
  MaskResult DrawMask(ID2D1RenderTarget& target, std::uint32_t fromPoint) override;

 private:
  // These need `lock`.
  bool CanDraw() const { return resources->IsReady() && strokeStyle; }
  /// Null when there are no points.
  std::shared_ptr<ID2D1Geometry> BuildConstantWidthGeometry(
      std::span<const D2D_POINT_2F> points) const;
  /// Answers in the colour of the stroke, whatever `ink` is.
  MaskResult DrawFrom(ID2D1RenderTarget& target, std::uint32_t fromPoint, D2D1_COLOR_F ink);
  /// Adds the points after `fromPoint` to a mask that holds this stroke alone.
  MaskResult ContinueMask(ID2D1RenderTarget& target, std::uint32_t fromPoint);
  /// Clears `box` and draws there what the whole polyline gives. `pixel` is the size of one.
  void Renew(ID2D1RenderTarget& target, const ID2D1SolidColorBrush& brush, const D2D_RECT_F& box,
             float pixel);
  void Stroke(ID2D1RenderTarget& target, const ID2D1Geometry& path, D2D1_COLOR_F ink) const;
  /// One shape of all the boxes, filled as their union.
  std::shared_ptr<ID2D1Geometry> Boxes(std::span<const D2D_RECT_F> boxes) const;

  std::shared_ptr<ID2D1StrokeStyle> strokeStyle;
  std::shared_ptr<ID2D1Geometry> geometry;
  // The points that the mask of the stroke in progress has been drawn from, and where they lie.
  std::optional<SegmentGrid> maskGrid;
};

}  // namespace VemraDX
