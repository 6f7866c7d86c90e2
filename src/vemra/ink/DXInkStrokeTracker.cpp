#include "vemra/ink/DXInkStrokeTracker.h"

namespace VemraDX {
namespace {

constexpr float MicrosecondsPerSecond = 1'000'000;

float StepLength(DXInkPoint from, DXInkPoint to) {
  return Length(to.X - from.X, to.Y - from.Y);
}

}  // namespace

std::int32_t DXInkStrokeTracker::AddPoint(DXInkPoint point, float minDistance) {
  if (!Takes(point, minDistance)) return 0;
  ShiftPointHistory(point);
  return Feed(history);
}

std::shared_ptr<DXInkObject> DXInkStrokeTracker::EndStroke() {
  stroke->Finish();
  return std::move(stroke);
}

bool DXInkStrokeTracker::Takes(DXInkPoint point, float minDistance) const {
  if (!IsUsablePosition(point.X, point.Y)) return false;
  if (history.count == 0) return true;
  if (point.Timestamp == history.last.Timestamp) return false;
  // However short the step, a turn is taken: without it the stroke would lose its corner.
  return minDistance < StepLength(history.last, point) || (history.count == 2 && TurnsBack(point));
}

bool DXInkStrokeTracker::TurnsBack(DXInkPoint point) const {
  const DXInkPoint& previous = history.previous;
  const DXInkPoint& last = history.last;
  if (StepLength(last, point) < Epsilon || StepLength(previous, last) < Epsilon) return false;
  const float progress =
      (last.X - previous.X) * (point.X - last.X) + (last.Y - previous.Y) * (point.Y - last.Y);
  return progress <= 0;
}

void DXInkStrokeTracker::ShiftPointHistory(DXInkPoint point) {
  history = {std::min<std::uint32_t>(history.count + 1, 2), history.last, point};
}

std::int32_t DXConstantWidthStrokeTracker::Feed(const TrackerHistory& taken) {
  return input.AddPoint({taken.last.X, taken.last.Y});
}

std::int32_t DXVariableWidthStrokeTracker::Feed(const TrackerHistory& taken) {
  const float width =
      taken.count == 1 ? calculator->InitialWidth() : ComputeWidth(taken.previous, taken.last);
  return input.AddPoint({taken.last.X, taken.last.Y, width});
}

float DXVariableWidthStrokeTracker::ComputeSpeed(DXInkPoint a, DXInkPoint b) {
  // A clock that jumps back wraps round to a very long time, which reads as standing still.
  const std::uint64_t elapsed = b.Timestamp - a.Timestamp;
  if (elapsed == 0) return 0;
  return StepLength(a, b) / (static_cast<float>(elapsed) / MicrosecondsPerSecond);
}

float DXVariableWidthStrokeTracker::ComputeWidth(DXInkPoint previous, DXInkPoint last) {
  return calculator->NextWidth(ComputeSpeed(previous, last), StepLength(previous, last));
}

}  // namespace VemraDX
