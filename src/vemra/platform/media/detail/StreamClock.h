#pragma once

#include <algorithm>
#include <cstdint>

#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Limits a time to some centuries, so that sums of times cannot overflow whatever a file claims.
constexpr TimeSpan Bounded(TimeSpan time) {
  constexpr TimeSpan limit{std::int64_t{1} << 56};
  return std::clamp(time, -limit, limit);
}

/// A count of `unit` seconds, rounded down like every time that a host gives in seconds.
inline TimeSpan ToTimeSpan(std::int64_t count, AVRational unit) {
  return Bounded(TimeSpan(av_rescale_q_rnd(count, unit, TimeSpanBase, AV_ROUND_DOWN)));
}

/// Relates one stream's timestamps to the file's time line.
struct StreamClock {
  AVRational unit;
  std::int64_t firstTimestamp;
  TimeSpan start;  ///< The time of `firstTimestamp`.

  TimeSpan TimeOf(std::int64_t timestamp) const {
    return start + ToTimeSpan(av_sat_sub64(timestamp, firstTimestamp), unit);
  }

  /// The last timestamp whose time is not after `time`.
  std::int64_t TimestampAt(TimeSpan time) const {
    const std::int64_t next =
        av_rescale_q_rnd((time - start).count() + 1, TimeSpanBase, unit, AV_ROUND_UP);
    return av_sat_add64(firstTimestamp, av_sat_sub64(next, 1));
  }
};

}  // namespace VemraDX::platform::detail
