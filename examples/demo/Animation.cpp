#include "demo/Animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;

// The replay holds no pause longer than its delay, so the comets' spots come closer than that.
constexpr double Delay = 1.0 / 30;
constexpr int SpotsPerSecond = 60;

struct Ring {
  double at;
  Point centre;
  Color color;
};

// Where the tones begin, in colours that rise with the pitch. A comet's ring replaces its last one,
// so the two comets take turns.
constexpr std::array<Ring, 4> FirstRings{{{0.0, {320, 300}, {255, 80, 160, 255}},
                                          {1.0, {960, 300}, {255, 255, 200, 60}},
                                          {2.6, {960, 300}, {255, 255, 200, 60}},
                                          {3.4, {320, 300}, {255, 80, 160, 255}}}};
constexpr std::array<Ring, 3> SecondRings{{{0.5, {640, 240}, {255, 120, 220, 160}},
                                           {1.5, {640, 380}, {255, 255, 110, 90}},
                                           {3.0, {640, 240}, {255, 120, 220, 160}}}};

std::uint64_t ToMicroseconds(double seconds) {
  return static_cast<std::uint64_t>(std::llround(seconds * 1e6));
}

// Its spots join into a tail that shrinks behind it. A ring is released as soon as the spot before
// it is due.
void AddComet(std::vector<DXTrajectoryPoint>& points, int number, std::span<const Ring> rings) {
  const std::wstring id = L"comet" + std::to_wstring(number);
  const auto steps = static_cast<int>(AnimationSeconds * SpotsPerSecond);
  for (int step = 0; step <= steps; ++step) {
    const double time = static_cast<double>(step) / SpotsPerSecond;
    for (; !rings.empty() && rings.front().at <= time; rings = rings.subspan(1)) {
      points.push_back({.PointerId = id,
                        .Kind = DXTrajectoryPointKind::Ripple,
                        .X = rings.front().centre.X,
                        .Y = rings.front().centre.Y,
                        .Timestamp = ToMicroseconds(time),
                        .Duration = 1.1,
                        .Color = rings.front().color,
                        .StartRadius = 8,
                        .EndRadius = 240});
    }
    const double angle = 2 * std::numbers::pi * (time / 3 + number / 2.0);
    points.push_back({.PointerId = id,
                      .Kind = DXTrajectoryPointKind::Spot,
                      .X = static_cast<float>(640 + 440 * std::cos(angle)),
                      .Y = static_cast<float>(300 + 180 * std::sin(2 * angle)),
                      .Timestamp = ToMicroseconds(time),
                      .Duration = 0.7,
                      .Color = number == 0 ? Color{255, 255, 255, 255} : Color{255, 255, 190, 90},
                      .StartRadius = 14});
  }
}

}  // namespace

std::vector<Layer> AnimationLayers(const Transit& transit) {
  const auto player = DXTrajectoryPointerPlayer::CreateInstance(transit, Delay);
  std::vector<DXTrajectoryPoint> points;
  AddComet(points, 0, FirstRings);
  AddComet(points, 1, SecondRings);
  // The player takes in a limited number of points in each pass, so both comets start together
  // only when their points come in the order of time.
  std::ranges::stable_sort(points, {}, &DXTrajectoryPoint::Timestamp);
  for (const DXTrajectoryPoint& point : points) player->AddPoint(point);
  // The player draws in the coordinates that the layer below leaves, which are the canvas's here.
  return {ColorIn(transit, WholeCanvas, {255, 18, 22, 44}), player,
          TextIn(transit, {0, 580, Canvas.Width, 100}, L"A video made by the movie maker",
                 {.size = 44, .alignment = TextAlignment::Center})};
}

}  // namespace demo
