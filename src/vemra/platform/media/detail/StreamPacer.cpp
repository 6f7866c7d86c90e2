#include "vemra/platform/media/detail/StreamPacer.h"

#include <algorithm>

namespace VemraDX::platform::detail {
namespace {
using namespace std::chrono_literals;

// Half a second of one stream ahead of the other keeps the file well interleaved, and is far less
// than the muxer would hold back.
constexpr TimeSpan Lead = 500ms;
// A stream that has been given nothing for this long has stopped, for now or for good.
constexpr auto Idle = 250ms;
}  // namespace

StreamPacer::StreamPacer(std::size_t count) : streams(count, Progress{{}, Clock::now()}) {}

void StreamPacer::WaitForTurn(std::size_t stream, TimeSpan time) {
  std::unique_lock guard(mutex);
  streams.at(stream).lastActive = Clock::now();
  for (;;) {
    if (isReleased) return;
    // The earliest moment at which a stream that holds this one back counts as stopped.
    std::optional<Clock::time_point> until;
    for (std::size_t other = 0; other < streams.size(); ++other) {
      const Progress& progress = streams[other];
      if (other == stream || time - Lead <= progress.end) continue;
      const auto stopsAt = progress.lastActive + Idle;
      if (stopsAt > Clock::now()) until = std::min(until.value_or(stopsAt), stopsAt);
    }
    if (!until) return;
    advanced.wait_until(guard, *until);
  }
}

void StreamPacer::Advance(std::size_t stream, TimeSpan end) {
  {
    const std::lock_guard guard(mutex);
    Progress& progress = streams.at(stream);
    progress.end = std::max(progress.end, end);
    progress.lastActive = Clock::now();
  }
  advanced.notify_all();
}

void StreamPacer::Release() {
  {
    const std::lock_guard guard(mutex);
    isReleased = true;
  }
  advanced.notify_all();
}

}  // namespace VemraDX::platform::detail
