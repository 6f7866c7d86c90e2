#pragma once

#include <map>
#include <span>
#include <vector>

#include "vemra/layers/DXTrajectoryPoint.h"
#include "vemra/layers/TrailCoverage.h"
#include "vemra/layers/TrajectoryShapes.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// A released point with its life span, in seconds of the holder's time.
struct DXTimedTrajectoryPoint : DXTrajectoryPoint {
  double StartTime = 0;
  double EndTime = 0;
};

/// The spots, ripples and trails that are on screen. Each pass calls Advance, then ExtendTrails and
/// Draw when it draws. One thread at a time, the holder's drawing thread.
class TrajectoryMarks {
 public:
  /// Moves on to the time `seconds`, at which the `released` points begin their lives.
  void Advance(double seconds, std::span<const DXTrajectoryPoint> released);

  /// Adds the trail points released since the last call to their trails' geometries.
  void ExtendTrails(const ID2D1Factory& factory);

  /// Under the context's present transform.
  void Draw(ID2D1DeviceContext& context);

  /// Whether they would look different from how the last Draw showed them. Spots and ripples
  /// change all the time; a trail only when it grows, fades or goes.
  bool HaveChanged() const;

  /// Gives up the device objects that make the trails quick to draw.
  void DropDeviceResources();

  bool IsEmpty() const { return spots.empty() && ripples.empty() && trails.empty(); }
  double Now() const { return now; }

 private:
  struct Trail {
    DXTimedTrajectoryPoint latest;  ///< Gives the whole trail its colour and its life span.
    /// The last `joined` points that the geometry already has (none, or two), then the new ones.
    std::vector<Disc> points;
    std::size_t joined = 0;
    std::shared_ptr<ID2D1Geometry> geometry;
    TrailCoverage coverage;
    float shownOpacity = -1;  ///< At the last Draw.
  };

  void Add(const DXTimedTrajectoryPoint& mark);
  void EndTrailsWith(const DXTimedTrajectoryPoint& newest);
  void RemoveExpired();

  double now = 0;
  bool changed = false;  ///< Since the last Draw, a mark came or went.
  std::map<std::wstring, std::vector<DXTimedTrajectoryPoint>> spots;
  std::map<std::wstring, DXTimedTrajectoryPoint> ripples;
  std::map<std::wstring, Trail> trails;
};

}  // namespace VemraDX
