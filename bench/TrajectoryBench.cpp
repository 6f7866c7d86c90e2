#include <cmath>
#include <functional>
#include <utility>

#include "Comparison.h"
#include "support/Picture.h"
#include "support/RecordingLayer.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;

constexpr SizeU Screen{1920, 1080};
constexpr Color Ink{200, 255, 40, 0};

using Path = std::function<D2D_POINT_2F(int)>;

// A presenter circling a figure: rings between 100 and 200 pixels around the middle, three pixels
// a step. The first thousand points already reach both the smallest and the largest ring.
D2D_POINT_2F Circling(int i) {
  const double angle = i / 50.0;
  const double radius = 150 + 50 * std::sin(i / 150.0);
  return {static_cast<float>(960 + radius * std::cos(angle)),
          static_cast<float>(540 + radius * std::sin(angle))};
}

// Lines across the screen, three pixels a step, each eight below the last, so that the trail is a
// solid band that grows downwards.
D2D_POINT_2F Sweeping(int i) {
  constexpr int PerLine = 600;
  const int line = i / PerLine;
  const int step = line % 2 == 0 ? i % PerLine : PerLine - 1 - i % PerLine;
  return {static_cast<float>(60 + 3 * step), static_cast<float>(60 + 8 * line)};
}

// A full-HD replay of one long trail, under a layer that asks for a redraw in every pass.
struct Replay {
  Replay(int count, Path path) : path(std::move(path)) {
    renderer->AddLayer(busy);
    renderer->AddLayer(player);
    busy->alwaysDirty = true;
    busy->part = {0, 0, 0.01, 0.01};
    for (int i = 0; i < count; ++i) AddPoint();
    // A pass takes in at most 101 of them.
    for (int passes = count / 101 + 2; passes > 0; --passes) NextPass();
  }

  void AddPoint() {
    const D2D_POINT_2F at = path(added++);
    player->AddPoint({L"presenter", DXTrajectoryPointKind::Trail, at.x, at.y, 0, 1e6, Ink, 5});
  }

  double NextPass() {
    time += 1.0 / 60;
    return Seconds([&] { renderer->Render(time); });
  }

  double NextPassWithAPoint() {
    AddPoint();
    return NextPass();
  }

  // Those of the trail: all but the background and the busy layer's corner.
  int CoveredPixels() {
    const Picture picture = Picture::Of(*renderer, time);
    return static_cast<int>(Screen.width * Screen.height) - picture.CountPixels(Transparent) -
           picture.CountPixels(Black);
  }

  const std::shared_ptr<DXImageRenderer> renderer =
      DXImageRenderer::CreateInstance(Screen.width, Screen.height);
  const std::shared_ptr<RecordingLayer> busy =
      std::make_shared<RecordingLayer>(renderer->GetResourceTransit(), Black);
  const std::shared_ptr<DXTrajectoryPointerPlayer> player =
      DXTrajectoryPointerPlayer::CreateInstance(renderer->GetResourceTransit(), 0);
  const Path path;
  int added = 0;
  double time = 0;
};

// The seconds of a pass over a trail of 40,000 points and over one of 1,000, taking turns at going
// first.
std::function<std::pair<double, double>()> PassesOver(const Path& path, double (Replay::*pass)()) {
  const auto longTrail = std::make_shared<Replay>(40'000, path);
  const auto shortTrail = std::make_shared<Replay>(1'000, path);
  return [=, first = false]() mutable -> std::pair<double, double> {
    first = !first;
    if (first) {
      const double longSeconds = ((*longTrail).*pass)();
      return {longSeconds, ((*shortTrail).*pass)()};
    }
    const double shortSeconds = ((*shortTrail).*pass)();
    return {((*longTrail).*pass)(), shortSeconds};
  };
}

// A pass with no new points, over a long trail and over a short one in the same place.
Trial StillPass() {
  return [passes = PassesOver(Circling, &Replay::NextPass)] {
    const auto [longSeconds, shortSeconds] = passes();
    return Sample{longSeconds, shortSeconds};
  };
}

// The same with one new point.
Trial PointPass() {
  return [passes = PassesOver(Circling, &Replay::NextPassWithAPoint)] {
    const auto [longSeconds, shortSeconds] = passes();
    return Sample{longSeconds, shortSeconds};
  };
}

// How much dearer such a pass is for a long trail, over how much more it covers.
Trial MovingPass() {
  const double growth = static_cast<double>(Replay(40'000, Sweeping).CoveredPixels()) /
                        Replay(1'000, Sweeping).CoveredPixels();
  return [passes = PassesOver(Sweeping, &Replay::NextPass), growth] {
    const auto [longSeconds, shortSeconds] = passes();
    return Sample{longSeconds / shortSeconds, growth};
  };
}

const Comparison stillPass("trail_pass", 1.5, 41, StillPass);
const Comparison pointPass("trail_point", 1.5, 41, PointPass);
const Comparison movingPass("trail_pass_moving", 1, 41, MovingPass);

}  // namespace
}  // namespace VemraDX::bench
