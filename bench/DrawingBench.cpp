#include <cmath>
#include <random>

#include "Comparison.h"
#include "vemra/platform/base/ThreadPool.h"
#include "vemra/platform/graphics/detail/Band.h"

namespace VemraDX::bench {
namespace {

using namespace platform;
using namespace platform::detail;

constexpr SizeU Screen{1920, 1080};
constexpr int Bands = 8;
const PixelBox Whole{0, 0, static_cast<int>(Screen.width), static_cast<int>(Screen.height)};

// A slanted quadrilateral with its corners at these fractions of its box.
Command Quad(float x, float y, float width, float height) {
  auto path = std::make_shared<Path>();
  path->MoveTo({x, y});
  path->LineTo({x + width, y + height * 0.3F});
  path->LineTo({x + width * 0.8F, y + height});
  path->LineTo({x + width * 0.1F, y + height * 0.7F});
  path->Close();
  const D2D_RECT_F hull = path->hull;
  return {.bounds = PixelBox{static_cast<int>(std::floor(hull.left)) - 1,
                             static_cast<int>(std::floor(hull.top)) - 1,
                             static_cast<int>(std::ceil(hull.right)) + 1,
                             static_cast<int>(std::ceil(hull.bottom)) + 1}
                        .Intersection(Whole),
          .clip = Whole,
          .matrix = {1, 0, 0, 1, 0, 0},
          .color = {0.8F, 0.1F, 0.2F, 1},
          .shape = FilledShape{std::move(path)}};
}

// The same commands in bands on threads of their own, with fills made as one and without.
Trial BandsWithAndWithoutGathering(std::vector<Command> commands) {
  return [commands = std::move(commands)] {
    PixelBuffer pixels(Screen);
    const auto drawn = [&](bool gather) {
      return Seconds([&] {
        ParallelFor(Bands, [&](std::size_t band) {
          const auto edge = [](std::size_t at) {
            return static_cast<int>(Screen.height * at / Bands);
          };
          DrawBand(pixels, edge(band), edge(band + 1), commands, gather);
        });
      });
    };
    return Sample{drawn(true), drawn(false)};
  };
}

// Every shape shares its rows with all the others, so none can be gathered: the worst case for the
// bookkeeping of rows.
Trial TinyShapesInOneRow() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Command> commands;
  for (int i = 0; i < 20'000; ++i) {
    commands.push_back(Quad(1 + 1900 * unit(random), 130.3F + unit(random), 1.3F, 1.2F));
  }
  return BandsWithAndWithoutGathering(std::move(commands));
}

// Each shape covers every row of every band.
Trial HugeShapes() {
  std::mt19937 random(6);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Command> commands;
  for (int i = 0; i < 40; ++i) {
    commands.push_back(Quad(-300 + 50 * unit(random), -200 + 50 * unit(random), 2400, 1500));
  }
  return BandsWithAndWithoutGathering(std::move(commands));
}

const Comparison tiny("drawing_gathered/tiny_shapes_in_one_row", 1.3, 21, TinyShapesInOneRow);
const Comparison huge("drawing_gathered/huge_shapes", 1.3, 21, HugeShapes);

}  // namespace
}  // namespace VemraDX::bench
