#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "vemra/layers/DXTrajectoryPoint.h"

namespace VemraDX {

/// Holds recorded points back until they are due, on one replay clock for each pointer. Times are
/// seconds. One thread at a time.
class TrajectorySchedule {
 public:
  void Add(DXTrajectoryPoint point);

  /// Takes out the points that are due at `now`, each pointer's in their order.
  std::vector<DXTrajectoryPoint> Release(double now, double delay);

  /// For a holder whose time has started over. Waiting points stay.
  void ForgetClocks();

 private:
  /// The recording was at `clockOffset` when the holder's time was `wallStart`.
  struct Anchor {
    double wallStart = 0;
    double clockOffset = 0;
  };

  struct Pointer {
    void Release(double now, double delay, std::vector<DXTrajectoryPoint>& released);

    std::deque<DXTrajectoryPoint> pending;
    std::optional<Anchor> anchor;
    std::optional<double> idleSince;
  };

  std::map<std::wstring, Pointer> pointers;
};

}  // namespace VemraDX
