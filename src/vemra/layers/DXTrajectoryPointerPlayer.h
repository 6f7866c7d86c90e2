#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"
#include "vemra/layers/TrajectoryMarks.h"
#include "vemra/layers/TrajectorySchedule.h"

namespace VemraDX {

/// Replays recorded pointer movements as spots, ripples and trails, with their recorded spacing.
///
/// It goes by the holder's time alone. When that starts over, the marks on screen are dropped and
/// the waiting points are timed anew. A pass that changes nothing that shows asks for no redraw. It
/// sets no transform, so points are in the coordinates that the layer below has left on the device
/// context.
class DXTrajectoryPointerPlayer final : public Object, public IDXLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXTrajectoryPointerPlayer";

  static std::shared_ptr<DXTrajectoryPointerPlayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, double delaySeconds);
  DXTrajectoryPointerPlayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                            double delaySeconds);

  /// Any thread, each pointer's points in their order. Dropped while the holder is not ready.
  void AddPoint(DXTrajectoryPoint point);

  /// Seconds by which the replay lags. It is also the longest pause that is kept, and the idle time
  /// after which a pointer is forgotten. Negative or not finite counts as 0. Any thread.
  double Delay() const;
  void Delay(double seconds);

  /// The trails' masks are the only device objects; they are made again when next drawn.
  void ReleaseDeviceResources() override { marks.DropDeviceResources(); }
  void CreateDeviceResources() override { marks.DropDeviceResources(); }
  void EnsureDeviceResources() override {}
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 private:
  void ScheduleIncoming();

  const std::shared_ptr<IDXResources> resources;
  std::mutex incomingMutex;
  std::deque<DXTrajectoryPoint> incoming;
  std::atomic<std::uint64_t> delayMicroseconds;

  // These belong to the holder's drawing thread.
  TrajectorySchedule schedule;
  TrajectoryMarks marks;
  bool lastDrawEmpty = false;
};

}  // namespace VemraDX
