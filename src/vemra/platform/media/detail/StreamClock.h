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

/// A count of `from` units in `to` units, for positive units. FFmpeg answers an overflow with its
/// most negative value, which would turn a huge time into a negative one; this saturates instead.
inline std::int64_t Rescaled(std::int64_t count, AVRational from, AVRational to,
                             AVRounding rounding) {
  const std::int64_t result = av_rescale_q_rnd(count, from, to, rounding);
  if (result != INT64_MIN || count == INT64_MIN) return result;
  return count < 0 ? INT64_MIN + 1 : INT64_MAX;
}

/// A count of `unit` seconds, rounded down like every time that a host gives in seconds.
inline TimeSpan ToTimeSpan(std::int64_t count, AVRational unit) {
  return Bounded(TimeSpan(Rescaled(count, unit, TimeSpanBase, AV_ROUND_DOWN)));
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
    const std::int64_t next = Rescaled((time - start).count() + 1, TimeSpanBase, unit, AV_ROUND_UP);
    return av_sat_add64(firstTimestamp, av_sat_sub64(next, 1));
  }
};

}  // namespace VemraDX::platform::detail
