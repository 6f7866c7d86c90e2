/*
 * Collects pointer points from callers and replays them on the drawing thread after a delay.
 * AddPoint only fills a queue under its own mutex. IsDirty does the timing: it moves a batch into
 * the schedule, releases the points that are due and advances the marks. Update and Draw work on
 * the marks it leaves, so it has to come first in a pass.
 */
#include "vemra/layers/DXTrajectoryPointerPlayer.h"

#include <cmath>

namespace VemraDX {
namespace {

// A burst is spread over several passes.
constexpr int MaxPointsPerPass = 101;

// Half a second gives 500000. Values from 2^64 up are capped, because converting them to the
// integer type would be undefined.
std::uint64_t ToMicroseconds(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  const double microseconds = seconds * 1e6;
  return microseconds < 0x1p64 ? static_cast<std::uint64_t>(microseconds) : UINT64_MAX;
}

}  // namespace

std::shared_ptr<DXTrajectoryPointerPlayer> DXTrajectoryPointerPlayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, double delaySeconds) {
  return std::make_shared<DXTrajectoryPointerPlayer>(Key{}, transit, delaySeconds);
}

DXTrajectoryPointerPlayer::DXTrajectoryPointerPlayer(
    Key, const std::shared_ptr<DXResourceTransit>& transit, double delaySeconds)
    : resources(ResourcesOf(transit)), delayMicroseconds(ToMicroseconds(delaySeconds)) {}

void DXTrajectoryPointerPlayer::AddPoint(DXTrajectoryPoint point) {
  if (!resources->IsReady()) return;
  const std::lock_guard guard(incomingMutex);
  incoming.push_back(std::move(point));
}

double DXTrajectoryPointerPlayer::Delay() const {
  return static_cast<double>(delayMicroseconds) / 1e6;
}

void DXTrajectoryPointerPlayer::Delay(double seconds) {
  delayMicroseconds = ToMicroseconds(seconds);
}

bool DXTrajectoryPointerPlayer::IsDirty(double seconds) {
  if (seconds < marks.Now()) {
    marks = {};
    schedule.ForgetClocks();
  }
  // Queued points are scheduled before the release, so one that is already due can show in this
  // same pass.
  ScheduleIncoming();
  marks.Advance(seconds, schedule.Release(seconds, Delay()));
  // After the last mark has gone, one more pass has to wipe it from the screen.
  return marks.IsEmpty() ? !lastDrawEmpty : marks.HaveChanged();
}

void DXTrajectoryPointerPlayer::ScheduleIncoming() {
  const std::lock_guard guard(incomingMutex);
  // Points beyond the limit stay queued, in order, for the next pass.
  for (int taken = 0; taken < MaxPointsPerPass && !incoming.empty(); ++taken) {
    schedule.Add(std::move(incoming.front()));
    incoming.pop_front();
  }
}

bool DXTrajectoryPointerPlayer::Update(DXDrawParams) {
  marks.ExtendTrails(resources->GetD2DFactory());
  return true;
}

void DXTrajectoryPointerPlayer::Draw() {
  if (!resources->IsReady()) return;
  lastDrawEmpty = marks.IsEmpty();
  if (!lastDrawEmpty) marks.Draw(resources->GetDeviceContext());
}

}  // namespace VemraDX
