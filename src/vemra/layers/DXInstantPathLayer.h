#pragma once

#include <string>

#include "vemra/core/DeviceObjectLayer.h"
#include "vemra/layers/DXPathLayout.h"
#include "vemra/platform/ui/Thickness.h"

namespace VemraDX {

/// A filled and outlined shape, fixed at construction. The layout's box with the padding around it
/// is what is fitted into the target.
///
/// The markup (see PathMarkup.h) is first read by Update, and bad markup raises from every Update.
/// A shape whose bounds have no area is not drawn, not even its outline.
class DXInstantPathLayer final : public Object, public DeviceObjectLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInstantPathLayer";

  /// The outline is scaled along with the shape. A null layout raises invalid-argument, and so
  /// does a padding that is not finite or takes more than the whole box.
  static std::shared_ptr<DXInstantPathLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, std::wstring pathMarkup,
      std::shared_ptr<DXPathLayout> layout, Color fill, Color stroke, float strokeWidth,
      Thickness padding);
  DXInstantPathLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                     std::wstring pathMarkup, std::shared_ptr<DXPathLayout> layout, Color fill,
                     Color stroke, float strokeWidth, Thickness padding);

 private:
  void DropDeviceObjects() override;
  void BuildDeviceObjects() override { CreatePathBrushes(); }
  bool HasMainObject() const override { return true; }
  bool PrepareContent() override;
  void DrawContent(ID2D1DeviceContext& context) override;

  bool HasContent() const;
  void CreatePathBrushes();
  void BuildGeometry();

  const std::wstring markup;
  const Color fillColor;
  const Color strokeColor;
  const float strokeWidth;
  const Thickness padding;
  const std::shared_ptr<DXPathLayout> layout;
  Matrix3x2F placement;  ///< From the path's coordinates into the padded box.
  std::shared_ptr<ID2D1SolidColorBrush> fillBrush;
  std::shared_ptr<ID2D1SolidColorBrush> strokeBrush;
  std::shared_ptr<ID2D1Geometry> geometry;
  /// What reading the markup raised, until the device objects are made again.
  std::exception_ptr markupFailure;
};

}  // namespace VemraDX
