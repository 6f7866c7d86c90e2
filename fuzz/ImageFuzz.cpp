// Any bytes as an image file: opened, decoded and drawn.

#include "FuzzSupport.h"

using namespace VemraDX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto renderer = DXImageRenderer::CreateInstance(64, 64);
  fuzz::Expect([&] {
    const auto source =
        DXImageSource::CreateFromStreamWithMaxSizeAsync(fuzz::StreamOf({data, size}), 512)->Get();
    const Size pixels = source->PixelSize();
    fuzz::Render(renderer, DXInstantImageLayer::CreateInstance(
                               renderer->GetResourceTransit(), source, {255, 255, 255, 255},
                               {0, 0, pixels.Width, pixels.Height}));
  });
  return 0;
}
