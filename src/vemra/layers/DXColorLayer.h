#pragma once

#include "vemra/layers/TimedStillLayer.h"
#include "vemra/platform/ui/SolidColorBrush.h"

namespace VemraDX {

/// A timed layer that fills a rectangle of fixed proportions, fitted into the target.
class DXColorLayer final : public TimedStillLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXColorLayer";

  static std::shared_ptr<DXColorLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, Size size);
  DXColorLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size size);

  /// Null, the default, is transparent. A colour changed inside the brush shows only after the
  /// device objects are next made; set another brush to see it at once.
  std::shared_ptr<SolidColorBrush> Color() const { return GetValue(ColorProperty()); }
  void Color(std::shared_ptr<SolidColorBrush> value) {
    SetValue(ColorProperty(), std::move(value));
  }

  static void RegisterDependencyProperties() { ColorProperty(); }
  static const DependencyProperty<std::shared_ptr<SolidColorBrush>>& ColorProperty();

  Size GetSize() const override { return baseSize; }
  /// Any thread; the new layer belongs to the calling one.
  std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) override;

 private:
  void OnColorChanged();
  void CreateColorBrush();

  void DropDeviceObjects() override { brush.reset(); }
  void BuildDeviceObjects() override { CreateColorBrush(); }
  bool HasMainObject() const override { return brush != nullptr; }
  void DrawContent(ID2D1DeviceContext& context) override;

  const Size baseSize;
  // The property's value, for the drawing threads, which may not read the property itself.
  std::shared_ptr<SolidColorBrush> color;
  std::shared_ptr<ID2D1SolidColorBrush> brush;
};

}  // namespace VemraDX
