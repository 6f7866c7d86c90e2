#pragma once

#include "vemra/core/DeviceObjectLayer.h"

namespace VemraDX {

/// A rectangle of one colour, fixed at construction.
class DXInstantColorLayer final : public Object, public DeviceObjectLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInstantColorLayer";

  /// The rectangle runs from the origin to `size`. `viewport`, in the same coordinates, is what is
  /// fitted into the target; it does not clip.
  static std::shared_ptr<DXInstantColorLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, Color color, Size size, Rect viewport);
  DXInstantColorLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Color color,
                      Size size, Rect viewport);

 private:
  void DropDeviceObjects() override { brush.reset(); }
  void BuildDeviceObjects() override;
  bool HasMainObject() const override { return brush != nullptr; }
  void DrawContent(ID2D1DeviceContext& context) override;

  const Size size;
  const Color color;
  const Rect viewport;
  std::shared_ptr<ID2D1SolidColorBrush> brush;
};

}  // namespace VemraDX
