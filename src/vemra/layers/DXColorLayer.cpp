/*
 * Fills the layer's content bounds with one colour. A change of the `Color` property is copied to
 * `color` under the lock, and `CreateColorBrush` makes from it the device brush that `DrawContent`
 * needs.
 */
#include "vemra/layers/DXColorLayer.h"

namespace VemraDX {

std::shared_ptr<DXColorLayer> DXColorLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, Size size) {
  return Create<DXColorLayer>(transit, size);
}

DXColorLayer::DXColorLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size size)
    : TimedStillLayer(transit), baseSize(ValidExtent(size, "A colour layer's size")) {}

const DependencyProperty<std::shared_ptr<SolidColorBrush>>& DXColorLayer::ColorProperty() {
  static const auto& property =
      DependencyProperty<std::shared_ptr<SolidColorBrush>>::Register<DXColorLayer>(
          L"Color", nullptr, &DXColorLayer::OnColorChanged);
  return property;
}

std::shared_ptr<IDXViewportOrderLayer> DXColorLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit) {
  // The lock is held just for the copy: setting the colour below can run `OnColorChanged`, which
  // locks too. Both layers then share one brush object.
  std::unique_lock guard(lock);
  auto sameColor = color;
  guard.unlock();
  auto layer = CreateInstance(transit, baseSize);
  layer->Color(std::move(sameColor));
  return layer;
}

void DXColorLayer::OnColorChanged() {
  const std::lock_guard guard(lock);
  color = Color();
  if (isReady) Rebuild();
}

void DXColorLayer::CreateColorBrush() {
  // Without a colour the default one is used, so `brush` is set either way; `DrawContent`
  // dereferences it unchecked.
  brush = resources->GetDeviceContext().CreateSolidColorBrush(
      ColorToColorF(color ? color->Color() : platform::Color{}));
}

void DXColorLayer::DrawContent(ID2D1DeviceContext& context) {
  context.SetTransform(drawParams.Matrix());
  context.FillRectangle(RectToD2DRect(GetContentBounds()), *brush);
}

}  // namespace VemraDX
