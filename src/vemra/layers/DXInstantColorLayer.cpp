/*
 * Fills one rectangle with a brush that is built with the device objects and dropped with them.
 */
#include "vemra/layers/DXInstantColorLayer.h"

namespace VemraDX {

std::shared_ptr<DXInstantColorLayer> DXInstantColorLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, Color color, Size size, Rect viewport) {
  return std::make_shared<DXInstantColorLayer>(Key{}, transit, color, size, viewport);
}

DXInstantColorLayer::DXInstantColorLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                                         Color color, Size size, Rect viewport)
    : DeviceObjectLayer(transit),
      size(ValidExtent(size, "A colour layer's size")),
      color(color),
      viewport(ValidExtent(viewport, "A colour layer's viewport")) {}

void DXInstantColorLayer::BuildDeviceObjects() {
  brush = resources->GetDeviceContext().CreateSolidColorBrush(ColorToColorF(color));
}

void DXInstantColorLayer::DrawContent(ID2D1DeviceContext& context) {
  // Direct2D multiplies row vectors, so the left matrix applies first: viewport to target, then
  // the holder's matrix. A size of 100x50 in a viewport of 200x100 at the origin covers the upper
  // left quarter of the fitted area.
  context.SetTransform(ViewportToTarget(viewport, resources->GetWidth(), resources->GetHeight()) *
                       drawParams.Matrix());
  context.FillRectangle({0, 0, size.Width, size.Height}, *brush);
}

}  // namespace VemraDX
