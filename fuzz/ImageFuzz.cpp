// Any bytes as an image file: opened, decoded and drawn, at full size and at a maximum size.

#include "FuzzSupport.h"

using namespace VemraDX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto renderer = DXImageRenderer::CreateInstance(64, 64);
  for (const bool isLimited : {false, true}) {
    fuzz::Expect([&] {
      const auto stream = fuzz::StreamOf({data, size});
      const auto source = isLimited
                              ? DXImageSource::CreateFromStreamWithMaxSizeAsync(stream, 512)->Get()
                              : DXImageSource::CreateFromStreamAsync(stream)->Get();
      const Size pixels = source->PixelSize();
      fuzz::Render(renderer, DXInstantImageLayer::CreateInstance(
                                 renderer->GetResourceTransit(), source, {255, 255, 255, 255},
                                 {0, 0, pixels.Width, pixels.Height}));
    });
  }
  return 0;
}
