#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vemra/ink/DXInkLayer.h"
#include "vemra/layers/DXTrajectoryPointerPlayer.h"

// The movements of a hand that the scene plays, on the canvas.
namespace demo {

using Path = std::vector<VemraDX::Point>;

/// The unit of the timestamps of ink and of the pointer.
std::uint64_t ToMicroseconds(double seconds);

/// Around an ellipse, clockwise from the left, `turns` times.
Path Ellipse(VemraDX::Point centre, float radiusX, float radiusY, float turns = 1);
/// A straight line, which wavers a little as a hand's would.
Path Line(VemraDX::Point from, VemraDX::Point to);

/// Draws a path on an ink layer over a span of time, for Timeline::During. `begin` starts the
/// stroke with the tool of choice; the points are stamped with the times at which they are given.
class InkStroke {
 public:
  InkStroke(std::shared_ptr<VemraDX::DXInkLayer> ink, std::function<void()> begin, Path path,
            double seconds);

  void operator()(double fraction);

 private:
  std::shared_ptr<VemraDX::DXInkLayer> ink;
  std::function<void()> begin;
  Path path;
  double seconds;
  std::size_t given = 0;
};

/// A pointer that moves along a path in `seconds` and leaves a trail, then taps at its end.
std::vector<VemraDX::DXTrajectoryPoint> PointerMove(const Path& path, double seconds,
                                                    VemraDX::Color color);

}  // namespace demo
