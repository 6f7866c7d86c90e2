/*
 * Keeps the newest frame under a mutex, announces it to subscribers, and paces its caller by a
 * refresh period counted on the steady clock.
 */
#include "vemra/platform/ui/HeadlessDisplay.h"

#include <thread>

namespace VemraDX::platform {

HeadlessDisplay::HeadlessDisplay(Size size, float scale, int refreshRate)
    : size(size),
      scale(scale),
      refreshPeriod(std::chrono::nanoseconds(std::chrono::seconds(1)) /
                    (refreshRate > 0 ? refreshRate : DefaultRefreshRate)) {}

void HeadlessDisplay::Show(Frame frame) {
  {
    const std::lock_guard guard(mutex);
    latestFrame = frame;
  }
  // Raised after the lock is released: the mutex is not recursive, and a handler may call
  // LatestFrame.
  frameShown.Raise(frame);
}

void HeadlessDisplay::WaitForVerticalBlank() {
  const auto now = std::chrono::steady_clock::now();
  // Sleeps to the next multiple of the period: at 25 ms with a 10 ms period, until 30. Exactly on
  // a multiple it waits a whole period.
  std::this_thread::sleep_until(now + refreshPeriod - now.time_since_epoch() % refreshPeriod);
}

void HeadlessDisplay::LayoutSize(Size value) {
  size = value;
  LayoutChanged().Raise();
}

void HeadlessDisplay::Scale(float value) {
  scale = value;
  LayoutChanged().Raise();
}

Frame HeadlessDisplay::LatestFrame() const {
  const std::lock_guard guard(mutex);
  return latestFrame;
}

}  // namespace VemraDX::platform
