#pragma once

#include <array>
#include <optional>

#include "vemra/ink/DXStroke.h"
#include "vemra/ink/VariableWidthStroke.h"

namespace VemraDX {

/// The corners of the band between the outer tangents of two points' circles. There is none when
/// one circle lies inside the other.
std::optional<std::array<D2D_POINT_2F, 4>> SegmentQuad(THICK_POINT_2F a, THICK_POINT_2F b);

/// Draws a VariableWidthStroke as a circle at each point and a band between neighbours. They are
/// separate shapes, so translucent ink shows where they overlap. Nothing is kept between drawings.
class DXVariableWidthStroke final : public DXStroke<VariableWidthStroke, THICK_POINT_2F> {
 public:
  DXVariableWidthStroke(std::shared_ptr<IDXResources> resources,
                        const std::shared_ptr<VariableWidthStroke>& stroke)
      : DXStroke(std::move(resources), stroke, ColorToColorF(stroke->Color())) {}

  bool HasDeviceResources() const override { return created; }
  void ReleaseDeviceResources() override { created = false; }
  void CreateDeviceResources() override { created = true; }
  void EnsureDeviceResources() override { created = true; }
  std::uint32_t Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) override;
  MaskResult DrawMask(ID2D1RenderTarget& target, std::uint32_t fromPoint) override;

 private:
  /// Answers in the colour of the stroke, whatever `ink` is.
  MaskResult DrawFrom(ID2D1RenderTarget& target, std::uint32_t fromPoint, D2D1_COLOR_F ink);

  bool created = false;
};

}  // namespace VemraDX
