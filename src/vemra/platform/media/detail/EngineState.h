#pragma once

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "vemra/platform/media/MediaTypes.h"
#include "vemra/platform/media/detail/EngineSound.h"
#include "vemra/platform/media/detail/MediaEngine.h"
#include "vemra/platform/media/detail/PlaybackClock.h"

namespace VemraDX::platform::detail {

inline TimeSpan ToTimeSpan(double seconds) {
  return TimeSpan(std::llround(seconds * 10'000'000));
}

inline double ToSeconds(TimeSpan time) {
  return static_cast<double>(time.count()) / 10'000'000;
}

struct EngineNotice {
  std::uint32_t event = 0;
  std::uintptr_t param1 = 0;
  std::uint32_t param2 = 0;
};

/// What an engine's callers and its thread share. Everything but the constants is guarded by
/// `mutex`, apart from where a comment says otherwise.
struct MediaEngine::State {
  State(std::uint32_t flags, const MediaEngineAttributes& attributes)
      : waitForStableState((flags & MF_MEDIA_ENGINE_WAITFORSTABLE_STATE) != 0),
        dxgiManager(attributes.dxgiManager),
        callback(attributes.callback) {}

  bool ClockShouldRun() const {
    return loaded && !failed && !paused && !ended && !seekTarget && !seeking;
  }

  void UpdateClock() {
    const bool run = ClockShouldRun();
    if (run == clock.IsRunning()) return;
    if (run) {
      if (sound) sound->Voice().Start();
      clock.Run();
    } else {
      clock.Hold();
      if (sound) sound->Voice().Stop();
    }
  }

  double Duration() const { return duration > 0 ? duration : 0; }

  /// Into the media, as far as it is known.
  double Clamped(double seconds) const {
    const double start = std::max(seconds, 0.0);
    return loaded && duration > 0 ? std::min(start, duration) : start;
  }

  /// Makes the latest picture that is due the present one. False when none has come due.
  bool AdvancePictures() {
    if (seekTarget || seeking) return false;  // What waits is from before the seek.
    const TimeSpan now = ToTimeSpan(clock.Now());
    bool tookAny = false;
    while (!ahead.empty() && ahead.front()->time <= now) {
      current = std::move(ahead.front());
      ahead.pop_front();
      pictureDue = tookAny = true;
    }
    return tookAny;
  }

  void Notify(std::uint32_t event, std::uintptr_t param1 = 0, std::uint32_t param2 = 0) {
    notices.push_back({event, param1, param2});
  }

  const bool waitForStableState;
  const std::shared_ptr<IMFDXGIDeviceManager> dxgiManager;
  const std::shared_ptr<IMFMediaEngineNotify> callback;
  ManualResetEvent stableState;

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> stopping{false};

  // Each new source counts a load; what the thread did for an older one is thrown away.
  std::shared_ptr<IMFByteStream> newSource;
  unsigned loads = 0;
  bool loaded = false;
  bool failed = false;
  bool canPlayDue = false;
  bool hasVideo = false;
  bool hasAudio = false;
  double duration = 0;
  VideoMediaType videoType;

  bool paused = true;
  bool ended = false;
  std::optional<double> seekTarget;  // Waiting for the thread, which clears it when it begins.
  bool seeking = false;
  PlaybackClock clock;
  bool clockFollowsSound = false;
  std::optional<double> marker;
  double markerFrom = 0;  // The position when the marker was armed, or the last seek.
  double lastTimeUpdate = 0;
  double volume = 1;
  bool muted = false;

  std::shared_ptr<const VideoSample> current;
  std::deque<std::shared_ptr<const VideoSample>> ahead;
  bool videoEnded = false;
  bool pictureDue = false;  // `current` has changed since the last tick that said so.

  // Only the engine's thread replaces it, and uses it outside `mutex`.
  std::unique_ptr<EngineSound> sound;
  std::vector<EngineNotice> notices;
};

/// Runs the engine's thread until `stopping` is set: it opens the source, seeks, decodes ahead
/// and feeds the sound, and reports events with the lock let go.
void RunEngineThread(std::shared_ptr<MediaEngine::State> state);

}  // namespace VemraDX::platform::detail
