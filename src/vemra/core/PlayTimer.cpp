/*
 * Measures elapsed seconds by adding the counter ticks since the start, divided by their
 * frequency, to an offset.
 */
#include "vemra/core/PlayTimer.h"

#include "vemra/platform/base/Clock.h"

namespace VemraDX {

std::shared_ptr<PlayTimer> PlayTimer::CreateInstance() {
  return std::make_shared<PlayTimer>(Key{});
}

PlayTimer::PlayTimer(Key)
    : frequency(QueryPerformanceFrequency()), start(QueryPerformanceCounter()) {}

void PlayTimer::Reset(double seconds) {
  offset = seconds;
  start = QueryPerformanceCounter();
}

double PlayTimer::Time() const {
  // Without a frequency no ticks can be converted, so the time stands still at the offset.
  if (frequency == 0) return offset;
  return offset +
         static_cast<double>(QueryPerformanceCounter() - start) / static_cast<double>(frequency);
}

}  // namespace VemraDX
