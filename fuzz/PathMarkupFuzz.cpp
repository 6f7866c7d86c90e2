// Path markup, a character for each byte, parsed into a geometry and drawn.

#include "FuzzSupport.h"

using namespace VemraDX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto renderer = DXImageRenderer::CreateInstance(64, 64);
  const std::wstring markup(data, data + size);
  fuzz::Expect([&] {
    const auto layer = DXInstantPathLayer::CreateInstance(
        renderer->GetResourceTransit(), markup, DXPathLayout::CreateInstance({64, 64}, NAN, NAN),
        {255, 0, 0, 255}, {255, 0, 0, 0}, 2, {1, 1, 1, 1});
    fuzz::Render(renderer, layer);
  });
  return 0;
}
