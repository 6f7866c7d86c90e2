/*
 * Paints a landscape from back to front and saves it. Layers added later cover the earlier ones,
 * so the order of the calls is the depth of the picture: sky, sun, hills, ground, light on the
 * ground, title.
 */
#include "demo/Picture.h"

#include "demo/Layout.h"
#include "vemra/VemraDX.h"

namespace demo {

using namespace VemraDX;

void DrawPicture(const std::filesystem::path& path) {
  const auto renderer = DXImageRenderer::CreateInstance(static_cast<std::uint32_t>(Canvas.Width),
                                                        static_cast<std::uint32_t>(Canvas.Height));
  const auto transit = renderer->GetResourceTransit();
  const auto add = [&](const Layer& layer) { renderer->AddLayer(layer); };
  // The sky grows lighter towards the horizon, in bands.
  const Color bands[] = {{255, 38, 52, 110},
                         {255, 70, 72, 140},
                         {255, 120, 90, 150},
                         {255, 200, 110, 130},
                         {255, 245, 150, 110}};
  for (int band = 0; band < 5; ++band) {
    // Five bands of 90 reach from 0 to 450, which is also where the lowest dip of the far hills
    // lies (260 + 190), so no gap shows.
    add(ColorIn(transit, {0, band * 90.0F, Canvas.Width, 90}, bands[band]));
  }
  // Two half circles make the disc, whose centre lands on (870, 360); the scene circles that point
  // in ink.
  add(PathIn(transit, {760, 250, 220, 220}, L"M 0,50 A 50,50 0 1 1 100,50 A 50,50 0 1 1 0,50 Z",
             {255, 255, 214, 120}));
  add(PathIn(transit, {0, 260, 1280, 260},
             L"M 0,260 L 0,150 L 170,40 L 300,130 L 470,0 L 640,170 L 800,70 L 1000,190 "
             L"L 1130,110 L 1280,180 L 1280,260 Z",
             {255, 60, 50, 95}));
  add(PathIn(transit, {0, 380, 1280, 140},
             L"M 0,140 L 0,60 C 200,0 380,90 640,40 C 900,0 1080,80 1280,30 L 1280,140 Z",
             {255, 35, 60, 70}));
  add(ColorIn(transit, {0, 500, 1280, 220}, {255, 28, 46, 80}));
  // Both strips are translucent and centred under the sun: 820 + 50 and 790 + 80 are 870.
  add(ColorIn(transit, {820, 530, 100, 6}, {160, 255, 214, 120}));
  add(ColorIn(transit, {790, 556, 160, 5}, {110, 255, 214, 120}));
  add(TextIn(transit, {60, 40, 600, 90}, L"VemraDX", {.size = 64, .color = {235, 255, 255, 255}}));
  renderer->SaveAsJpegAsync(OpenFileStream(path, FileAccessMode::Create))->Get();
}

}  // namespace demo
