/*
 * Draws a chosen part of an image through ImageContent, which also keeps the bitmap and the
 * background colour.
 */
#include "vemra/layers/DXInstantImageLayer.h"

namespace VemraDX {

std::shared_ptr<DXInstantImageLayer> DXInstantImageLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<DXImageSource> source,
    Color background, Rect sourceRect) {
  return std::make_shared<DXInstantImageLayer>(Key{}, transit, std::move(source), background,
                                               sourceRect);
}

DXInstantImageLayer::DXInstantImageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                                         std::shared_ptr<DXImageSource> source, Color background,
                                         Rect sourceRect)
    : DeviceObjectLayer(transit),
      image(std::move(source), background),
      sourceRect(ValidExtent(sourceRect, "An image layer's part of its image")) {}

void DXInstantImageLayer::DrawContent(ID2D1DeviceContext& context) {
  // The holder's matrix is enough here, because FitRect below already works in the target's own
  // size.
  context.SetTransform(drawParams.Matrix());
  image.Draw(
      context,
      FitRect(sourceRect.Width, sourceRect.Height, resources->GetWidth(), resources->GetHeight()),
      sourceRect);
}

}  // namespace VemraDX
