#pragma once

#include <vector>

#include "vemra/ink/PointList.h"
#include "vemra/ink/StrokePoints.h"

namespace VemraDX {

/// Turns a stroke's input into its stored points. Each input point from the third on adds a
/// quadratic curve between the midpoints on either side of the one before it, so a stroke begins
/// and ends at midpoints. It exists for D2D_POINT_2F and THICK_POINT_2F, and has no lock.
template <class StrokePoint>
class StrokeSmoother {
 public:
  explicit StrokeSmoother(PointList<StrokePoint>& points) : points(points) {}

  /// Answers how many points the list gained. After Finish, input is appended as it is.
  std::int32_t AddPoint(StrokePoint point);

  /// Input that was too short for a curve becomes a dot at its first point.
  void Finish();
  bool IsFinished() const { return finished; }

 private:
  std::int32_t Append(std::span<const StrokePoint> more);

  PointList<StrokePoint>& points;
  bool finished = false;
  std::vector<StrokePoint> window;
};

}  // namespace VemraDX
