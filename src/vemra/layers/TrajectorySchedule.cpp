/*
 * Replays each pointer's points at their recorded spacing, held back by `delay`. Add queues them
 * by pointer, and Release compares each queue with a clock whose anchor ties the holder's time to
 * the recorded time. A pointer that has been idle for longer than the delay is forgotten, and its
 * next point starts a new clock.
 */
#include "vemra/layers/TrajectorySchedule.h"

namespace VemraDX {
namespace {

double RecordedSeconds(const DXTrajectoryPoint& point) {
  return static_cast<double>(point.Timestamp) / 1e6;
}

}  // namespace

void TrajectorySchedule::Add(DXTrajectoryPoint point) {
  Pointer& pointer = pointers[point.PointerId];
  pointer.pending.push_back(std::move(point));
  pointer.idleSince.reset();
}

std::vector<DXTrajectoryPoint> TrajectorySchedule::Release(double now, double delay) {
  std::vector<DXTrajectoryPoint> released;
  for (auto& [id, pointer] : pointers) {
    if (!pointer.pending.empty()) {
      pointer.Release(now, delay, released);
    } else if (!pointer.idleSince) {
      pointer.idleSince = now;
    }
  }
  std::erase_if(pointers, [&](const auto& entry) {
    return entry.second.idleSince && now - *entry.second.idleSince > delay;
  });
  return released;
}

void TrajectorySchedule::ForgetClocks() {
  for (auto& [id, pointer] : pointers) {
    pointer.anchor.reset();
    pointer.idleSince.reset();
  }
}

void TrajectorySchedule::Pointer::Release(double now, double delay,
                                          std::vector<DXTrajectoryPoint>& released) {
  // With a delay of 0.5, a first point recorded at 10 starts the clock at 9.5 and so waits 0.5 s.
  if (!anchor) anchor = {now, RecordedSeconds(pending.front()) - delay};
  const double clock = (now - anchor->wallStart) + anchor->clockOffset;
  for (; !pending.empty(); pending.pop_front()) {
    const double due = RecordedSeconds(pending.front());
    // A ripple goes out as soon as it is at the front, whatever the clock says.
    if (pending.front().Kind != DXTrajectoryPointKind::Ripple && clock < due) {
      // With the clock at 10 and the next point at 20, the clock jumps to 19.5.
      if (due - clock > delay) anchor = {now, due - delay};  // Cuts a long pause short.
      return;
    }
    released.push_back(std::move(pending.front()));
  }
}

}  // namespace VemraDX
