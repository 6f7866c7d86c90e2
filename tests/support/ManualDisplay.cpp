/*
 * Lets a test step a render loop by hand: showing a frame marks the calling thread as presenter,
 * and that thread's next wait uses up the mark and passes, while a wait without a mark parks until
 * a tick. One mutex guards the state, and one condition variable serves both the loop and the
 * test.
 */
#include "support/ManualDisplay.h"

#include "support/Expect.h"

namespace VemraDX::test {

void ManualDisplay::Show(Frame frame) {
  HeadlessDisplay::Show(frame);
  if (!frame.pixels) return;
  const std::lock_guard guard(mutex);
  ++presents;
  presenter = std::this_thread::get_id();
}

void ManualDisplay::WaitForVerticalBlank() {
  std::unique_lock guard(mutex);
  const bool isPresent = std::exchange(presenter, {}) == std::this_thread::get_id();
  if (runsFreely) {
    // The base class waits without the lock, so other threads can still call in.
    guard.unlock();
    return HeadlessDisplay::WaitForVerticalBlank();
  }
  if (isPresent && !holdPresents) return;
  parked = true;
  changed.notify_all();
  changed.wait(guard, [this, seen = blanks] { return blanks != seen || runsFreely; });
}

void ManualDisplay::Tick() {
  const std::lock_guard guard(mutex);
  ++blanks;
  // Cleared here rather than by the woken loop, so that a following `WaitUntilParked` waits for a
  // new park.
  parked = false;
  changed.notify_all();
}

void ManualDisplay::WaitUntilParked() {
  std::unique_lock guard(mutex);
  if (!changed.wait_for(guard, Deadline, [this] { return parked; })) {
    throw std::runtime_error("No render loop came to wait for the vertical blank");
  }
}

bool ManualDisplay::IsParked() const {
  const std::lock_guard guard(mutex);
  return parked;
}

void ManualDisplay::HoldPresents(bool hold) {
  const std::lock_guard guard(mutex);
  holdPresents = hold;
}

void ManualDisplay::RunFreely() {
  const std::lock_guard guard(mutex);
  runsFreely = true;
  changed.notify_all();
}

int ManualDisplay::PresentCount() const {
  const std::lock_guard guard(mutex);
  return presents;
}

}  // namespace VemraDX::test
