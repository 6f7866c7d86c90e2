/*
 * Draws an image through ImageContent, inside the bounds that the timed base class works out.
 */
#include "vemra/layers/DXImageLayer.h"

namespace VemraDX {

std::shared_ptr<DXImageLayer> DXImageLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<DXImageSource> source,
    Color background) {
  return Create<DXImageLayer>(transit, std::move(source), background);
}

DXImageLayer::DXImageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                           std::shared_ptr<DXImageSource> source, Color background)
    : TimedStillLayer(transit), image(std::move(source), background) {}

std::shared_ptr<IDXViewportOrderLayer> DXImageLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit) {
  // The new layer shares the source object, not a copy of it. A FitToMaxSize call on that source
  // therefore changes what GetSize returns for both layers.
  return CreateInstance(transit, image.Source(), image.Background());
}

void DXImageLayer::DrawContent(ID2D1DeviceContext& context) {
  context.SetTransform(drawParams.Matrix());
  image.Draw(context, GetContentBounds());
}

}  // namespace VemraDX
