// vemra-hello: the smallest complete host. It stacks three layers off screen and saves a PNG.

#include <iostream>

#include "vemra/VemraDX.h"

// The try covers the whole body, so a standard exception from any step prints its message and
// makes the exit code 1.
int main(int argc, char** argv) try {
  using namespace VemraDX;
  const std::string out = argc > 1 ? argv[1] : "hello.png";

  const auto renderer = DXImageRenderer::CreateInstance(640, 360);
  const auto transit = renderer->GetResourceTransit();
  const Rect view{0, 0, 640, 360};

  // The colour fills the view and goes in first, because later layers are drawn over it.
  renderer->AddLayer(
      DXInstantColorLayer::CreateInstance(transit, {255, 32, 40, 64}, {640, 360}, view));
  // The triangle is 40 by 35 in its markup, so the layout of 200 by 175 enlarges it five times
  // without distortion.
  renderer->AddLayer(DXInstantPathLayer::CreateInstance(
      transit, L"M 20,0 L 40,35 L 0,35 Z", DXPathLayout::CreateInstance({640, 360}, 200, 175),
      {255, 240, 170, 40}, {255, 255, 255, 255}, 2, {0, 0, 0, 0}));
  renderer->AddLayer(DXInstantTextLayer::CreateInstance(
      transit, L"Hello from VemraDX", L"DejaVu Sans", {640, 120}, 40, {0, 0, 0, 0}, view,
      {255, 255, 255, 255}, TextAlignment::Center, VerticalAlignment::Top, {0, 0, 0, 0}));

  // Get waits for the PNG, so the message below comes after the saving.
  renderer->SaveAsPngAsync(OpenFileStream(out, FileAccessMode::Create))->Get();
  std::cout << "Wrote " << out << "\n";
  return 0;
} catch (const std::exception& failure) {
  std::cerr << "vemra-hello: " << failure.what() << "\n";
  return 1;
}
