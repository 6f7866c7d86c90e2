/*
 * Sorts the cues by start time on the first Advance, then walks them from the front at each call.
 * A waiting cue stops the walk, so nothing behind it runs until it is ready.
 */
#include "demo/Timeline.h"

#include <algorithm>
#include <stdexcept>

namespace demo {

void Timeline::At(double seconds, Action action) {
  During(seconds, 0, [action = std::move(action)](double) { action(); });
}

void Timeline::During(double start, double length, Step step) {
  cues.push_back({start, length, std::move(step)});
}

void Timeline::WaitAt(double seconds, std::function<bool()> ready, std::string failure,
                      std::chrono::seconds limit) {
  cues.push_back({seconds, 0, {}, std::move(ready), std::move(failure), limit});
}

double Timeline::Length() const {
  double end = 0;
  for (const Cue& cue : cues) end = std::max(end, cue.start + cue.length);
  return end;
}

bool Timeline::Advance() {
  if (!clock) {
    std::ranges::stable_sort(cues, {}, &Cue::start);
    clock = VemraDX::PlayTimer::CreateInstance();
  }
  // The clock counts real seconds, and the cues script seconds.
  const double now = clock->Time() * speed;
  for (Cue& cue : cues) {
    if (cue.start > now) return false;
    if (!cue.done && !Play(cue, now)) return false;
  }
  return true;
}

bool Timeline::Play(Cue& cue, double now) {
  if (cue.ready) {
    if (cue.ready()) {
      holding = false;
      return cue.done = true;
    }
    // The limit counts from the first failed check, on a clock that the reset below does not
    // touch.
    if (!holding) holdStart = std::chrono::steady_clock::now();
    holding = true;
    if (std::chrono::steady_clock::now() - holdStart > cue.limit) {
      throw std::runtime_error(cue.failure);
    }
    // Turning the clock back keeps the time spent waiting out of the script, so later cues are not
    // skipped through.
    clock->Reset(cue.start / speed);
    return false;
  }
  // A cue without length gets 1 at once, and so runs just once.
  const double fraction = cue.length > 0 ? std::min(1.0, (now - cue.start) / cue.length) : 1;
  cue.step(fraction);
  cue.done = fraction >= 1;
  return true;
}

}  // namespace demo
