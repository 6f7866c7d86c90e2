#pragma once

#include <map>
#include <span>
#include <vector>

#include "vemra/layers/DXTrajectoryPoint.h"
#include "vemra/layers/TrajectoryShapes.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// A released point with its life span, in seconds of the holder's time.
struct DXTimedTrajectoryPoint : DXTrajectoryPoint {
  double StartTime = 0;
  double EndTime = 0;
};

/// The spots, ripples and trails that are on screen. Each pass calls Advance, then ExtendTrails and
/// Draw when it draws. One thread at a time.
class TrajectoryMarks {
 public:
  /// Moves on to the time `seconds`, at which the `released` points begin their lives.
  void Advance(double seconds, std::span<const DXTrajectoryPoint> released);

  /// Adds the trail points released since the last call to their trails' geometries.
  void ExtendTrails(const ID2D1Factory& factory);

  /// Under the context's present transform.
  void Draw(ID2D1DeviceContext& context) const;

  bool IsEmpty() const { return spots.empty() && ripples.empty() && trails.empty(); }
  double Now() const { return now; }

 private:
  struct Trail {
    DXTimedTrajectoryPoint latest;  ///< Gives the whole trail its colour and its life span.
    std::vector<Disc> newPoints;    ///< After the last one that the geometry already has.
    std::shared_ptr<ID2D1Geometry> geometry;
  };

  void Add(const DXTimedTrajectoryPoint& mark);
  void EndTrailsWith(const DXTimedTrajectoryPoint& newest);
  void RemoveExpired();

  double now = 0;
  std::map<std::wstring, std::vector<DXTimedTrajectoryPoint>> spots;
  std::map<std::wstring, DXTimedTrajectoryPoint> ripples;
  std::map<std::wstring, Trail> trails;
};

}  // namespace VemraDX
