#include "demo/Animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "demo/Gestures.h"
#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;

// The replay holds no pause longer than its delay, so the comets' spots come closer than that.
constexpr double Delay = 1.0 / 30;
constexpr int SpotsPerSecond = 60;

// From the lowest pitch to the octave above it.
constexpr std::array<Color, 4> Palette{
    {{255, 80, 160, 255}, {255, 120, 220, 160}, {255, 255, 200, 60}, {255, 255, 110, 90}}};

// The tune's octave spans the canvas from left to right.
DXTrajectoryPoint RingFor(const Tone& tone, double at, int count) {
  const double pitch = std::clamp(std::log2(tone.frequency / Tune.front().frequency), 0.0, 1.0);
  return {.Kind = DXTrajectoryPointKind::Ripple,
          .X = static_cast<float>(320 + 640 * pitch),
          .Y = count % 2 == 0 ? 260.0F : 360.0F,
          .Timestamp = ToMicroseconds(at),
          .Duration = 1.1,
          .Color = Palette[static_cast<std::size_t>(std::lround(pitch * (Palette.size() - 1)))],
          .StartRadius = 8,
          .EndRadius = 240};
}

// A comet's ring replaces its last one, so the two comets take turns.
std::array<std::vector<DXTrajectoryPoint>, 2> Rings() {
  std::array<std::vector<DXTrajectoryPoint>, 2> rings;
  double at = 0;
  int count = 0;
  for (const Tone& tone : Tune) {
    if (tone.frequency > 0) {
      rings[count % 2].push_back(RingFor(tone, at, count));
      ++count;
    }
    at += tone.seconds;
  }
  return rings;
}

// Its spots join into a tail that shrinks behind it. A ring is released as soon as the spot before
// it is due.
void AddComet(std::vector<DXTrajectoryPoint>& points, int number,
              std::span<const DXTrajectoryPoint> rings) {
  const std::wstring id = L"comet" + std::to_wstring(number);
  const auto steps = static_cast<int>(AnimationSeconds * SpotsPerSecond);
  for (int step = 0; step <= steps; ++step) {
    const double time = static_cast<double>(step) / SpotsPerSecond;
    for (; !rings.empty() && rings.front().Timestamp <= ToMicroseconds(time);
         rings = rings.subspan(1)) {
      points.push_back(rings.front());
      points.back().PointerId = id;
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
  const auto rings = Rings();
  AddComet(points, 0, rings[0]);
  AddComet(points, 1, rings[1]);
  // The player takes in a limited number of points in each pass, so both comets start together
  // only when their points come in the order of time.
  std::ranges::stable_sort(points, {}, &DXTrajectoryPoint::Timestamp);
  for (const DXTrajectoryPoint& point : points) player->AddPoint(point);
  // The player draws in the coordinates that the layer below leaves, which are the canvas's here.
  return {ColorIn(transit, WholeCanvas, {255, 18, 22, 44}), player,
          TextIn(transit, {0, 580, Canvas.Width, 100}, L"Rings in time with the tones",
                 {.size = 44, .alignment = TextAlignment::Center})};
}

}  // namespace demo
