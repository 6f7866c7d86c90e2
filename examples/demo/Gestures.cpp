/*
 * Builds paths as lists of points and gives them times. Ellipse and Line make the shapes;
 * InkStroke feeds one to an ink layer bit by bit as its fraction grows, while PointerMove turns
 * one into a complete list of trajectory points at once. Both spread the points evenly over the
 * given seconds, so a path needs at least two.
 */
#include "demo/Gestures.h"

#include <cmath>
#include <numbers>

namespace demo {
namespace {

using namespace VemraDX;

// The ink and the replay smooth the path between them.
constexpr int PointsPerPath = 60;

}  // namespace

std::uint64_t ToMicroseconds(double seconds) {
  return static_cast<std::uint64_t>(std::llround(seconds * 1e6));
}

Path Ellipse(Point centre, float radiusX, float radiusY, float turns) {
  Path path;
  const int count = static_cast<int>(PointsPerPath * turns);
  for (int i = 0; i <= count; ++i) {
    // Starts at pi, the leftmost point. Two turns make 120 steps, and after the first turn, at i =
    // 60, the radii have grown by 4%.
    const double angle = std::numbers::pi * (1 + 2.0 * turns * i / count);
    // Drawn by hand, the second time round is a little wider.
    const double grow = 1 + 0.08 * i / count;
    path.push_back({centre.X + static_cast<float>(radiusX * grow * std::cos(angle)),
                    centre.Y - static_cast<float>(radiusY * grow * std::sin(angle))});
  }
  return path;
}

Path Line(Point from, Point to) {
  Path path;
  for (int i = 0; i <= PointsPerPath; ++i) {
    const float t = static_cast<float>(i) / PointsPerPath;
    const float waver = 3 * static_cast<float>(std::sin(t * 9));
    path.push_back({from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t + waver});
  }
  return path;
}

InkStroke::InkStroke(std::shared_ptr<DXInkLayer> ink, std::function<void()> begin, Path path,
                     double seconds)
    : ink(std::move(ink)), begin(std::move(begin)), path(std::move(path)), seconds(seconds) {}

void InkStroke::operator()(double fraction) {
  // The first call also adds the first point, so given leaves 0 and begin runs once per stroke.
  if (given == 0) begin();
  // With 61 points, a fraction of 0.5 makes 31 due, the last stamped at half of seconds. Points
  // that earlier calls did not reach are caught up here, and a fraction of 1 gives the rest before
  // the stroke ends.
  const auto due = static_cast<std::size_t>(std::ceil(fraction * (path.size() - 1))) + 1;
  for (; given < std::min(due, path.size()); ++given) {
    const double at = seconds * static_cast<double>(given) / (path.size() - 1);
    ink->AddPoint({path[given].X, path[given].Y, ToMicroseconds(at)}, 0);
  }
  if (fraction >= 1) ink->EndStroke();
}

std::vector<DXTrajectoryPoint> PointerMove(const Path& path, double seconds, Color color) {
  std::vector<DXTrajectoryPoint> points;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const double at = seconds * static_cast<double>(i) / (path.size() - 1);
    points.push_back({.PointerId = L"hand",
                      .Kind = DXTrajectoryPointKind::Trail,
                      .X = path[i].X,
                      .Y = path[i].Y,
                      .Timestamp = ToMicroseconds(at),
                      .Duration = 0.6,
                      .Color = color,
                      .StartRadius = 6});
  }
  // The copy keeps the last point's place, pointer and colour. Its later timestamp keeps the list
  // in time order: after a one-second move it comes at 1,050,000.
  DXTrajectoryPoint tap = points.back();
  tap.Kind = DXTrajectoryPointKind::Ripple;
  tap.Timestamp += ToMicroseconds(0.05);
  tap.Duration = 0.7;
  tap.EndRadius = 60;
  points.push_back(tap);
  return points;
}

}  // namespace demo
