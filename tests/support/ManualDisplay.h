#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "vemra/core/Platform.h"
#include "vemra/platform/ui/HeadlessDisplay.h"

namespace VemraDX::test {

/// A display whose vertical blank comes only when the test says so.
///
/// A loop presents under the panel's lock, which the test needs for almost anything. So presents
/// pass at once unless they are held, and the loop parks only after a pass that presented nothing.
class ManualDisplay final : public HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;

  void Show(Frame frame) override;
  void WaitForVerticalBlank() override;

  /// One vertical blank, without waiting for what follows.
  void Tick();
  /// Raises when no loop parks before the deadline.
  void WaitUntilParked();
  /// Whether a loop waits for the next blank.
  bool IsParked() const;
  /// Makes presents wait for a blank too, as they do on a real display.
  void HoldPresents(bool hold);
  /// Refreshes by the clock from now on.
  void RunFreely();

  int PresentCount() const;

 private:
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::thread::id presenter;
  int blanks = 0;
  int presents = 0;
  bool parked = false;
  bool holdPresents = false;
  bool runsFreely = false;
};

}  // namespace VemraDX::test
