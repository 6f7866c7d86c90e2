#include "vemra/platform/media/detail/EngineState.h"

#include <algorithm>
#include <utility>

#include "vemra/platform/audio/detail/AudioDevice.h"
#include "vemra/platform/media/IMFSourceReader.h"

namespace VemraDX::platform::detail {
namespace {

using namespace std::chrono_literals;

// Decoded pictures waiting for their time; at 1080p each holds about 3 MB.
constexpr std::size_t PicturesAhead = 6;
// How often a playing engine looks at its clock when it has nothing to decode.
constexpr auto PlayingTick = 10ms;
constexpr double TimeUpdateInterval = 0.2;
// A picture this little after a sought time still counts as at it, which absorbs rounding.
constexpr TimeSpan SeekTolerance{5'000};
// An application that never answers the stable-state question does not hold a load up for good.
constexpr auto StableStateWait = 5s;

using State = MediaEngine::State;
using Lock = std::unique_lock<std::mutex>;

/// The engine's thread. It owns the reader, and uses it without the lock.
class Worker {
 public:
  explicit Worker(std::shared_ptr<State> shared) : state(std::move(shared)), s(*state) {}

  void Run() {
    Lock lock(s.mutex);
    while (!s.stopping) {
      if (s.newSource) {
        Load(lock);
      } else if (s.loaded && !s.failed && s.seekTarget) {
        Seek(lock);
      } else if (s.clock.IsRunning()) {
        Play(lock);
      } else if (s.notices.empty()) {
        s.wake.wait(lock, [this] { return HasWork(); });
      }
      Deliver(lock);
    }
    // Closing the device takes a while, and is better done here than on the caller's thread.
    s.clock.Follow(nullptr, 1);
    auto sound = std::move(s.sound);
    lock.unlock();
    sound.reset();
    reader.reset();
    ForgetThreadAudioState();
  }

 private:
  struct Found {
    std::shared_ptr<const VideoSample> shown;
    std::shared_ptr<const VideoSample> next;
    bool ended = false;
  };

  bool HasWork() const {
    return s.stopping || s.newSource || (s.loaded && !s.failed && s.seekTarget) ||
           s.clock.IsRunning() || !s.notices.empty();
  }

  void Load(Lock& lock) {
    auto stream = std::exchange(s.newSource, nullptr);
    const unsigned load = s.loads;
    s.clock.Follow(nullptr, 1);
    s.clockFollowsSound = false;
    auto oldSound = std::move(s.sound);
    lock.unlock();
    oldSound.reset();
    reader.reset();
    if (s.waitForStableState) AskForStableState();

    std::shared_ptr<IMFSourceReader> opened;
    VideoMediaType type;
    bool audio = false;
    double duration = 0;
    const HRESULT result = ToHResult([&] {
      opened = MFCreateSourceReaderFromByteStream(std::move(stream));
      if (opened->HasVideo()) {
        opened->SelectVideo();
        type = opened->GetVideoType();
      }
      audio = opened->HasAudio() && SelectSound(*opened);
      duration = ToSeconds(opened->GetDuration());
    });
    lock.lock();
    if (Failed(result)) return Fail(load, MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED, result);
    if (load != s.loads) return;
    reader = std::move(opened);
    s.loaded = true;
    s.hasVideo = reader->HasVideo();
    s.hasAudio = audio;
    s.duration = duration;
    s.videoType = type;
    s.canPlayDue = true;
    s.seekTarget = s.Clamped(s.seekTarget.value_or(s.clock.Now()));
    s.Notify(MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA);
  }

  // Sound that cannot be decoded leaves the pictures to play by themselves.
  bool SelectSound(IMFSourceReader& opened) {
    return !Failed(Handled(ToHResult([&] {
      opened.SelectAudio();
      const PcmFormat decoded = opened.GetAudioType();
      soundFormat = {decoded.channels, 16, decoded.samplesPerSecond};
      opened.SelectAudio(soundFormat);
    })));
  }

  void AskForStableState() {
    s.stableState.Reset();
    IgnoreFailure([&] {
      return s.callback->EventNotify(MF_MEDIA_ENGINE_EVENT_NOTIFYSTABLESTATE,
                                     reinterpret_cast<HANDLE>(&s.stableState), 0);
    });
    (void)s.stableState.WaitFor(StableStateWait);
  }

  void Seek(Lock& lock) {
    const double target = *std::exchange(s.seekTarget, std::nullopt);
    const unsigned load = s.loads;
    const bool hasVideo = s.hasVideo;
    const bool opensSound = s.hasAudio && !s.sound;
    EngineSound* sound = s.sound.get();
    s.seeking = true;
    lock.unlock();

    std::unique_ptr<EngineSound> opened;
    if (opensSound) {
      // Without a device the pictures follow the performance counter instead.
      IgnoreFailure([&] { opened = std::make_unique<EngineSound>(soundFormat); });
      if (opened) sound = opened.get();
    }
    Found found;
    const HRESULT result = ToHResult([&] {
      reader->SetCurrentPosition(ToTimeSpan(target));
      if (hasVideo) found = FindPicture(ToTimeSpan(target));
      if (sound) {
        sound->Restart(ToTimeSpan(target));
        sound->TopUp(*reader);
      }
    });

    lock.lock();
    s.seeking = false;
    if (opened) {
      opened->SetLevel(s.volume, s.muted);
      s.sound = std::move(opened);
    }
    if (Failed(result)) return Fail(load, MF_MEDIA_ENGINE_ERR_DECODE, result);
    if (load != s.loads || s.seekTarget) return;  // The next seek reads again.
    if (found.shown) {
      s.current = std::move(found.shown);
      s.pictureDue = true;
    }
    s.ahead.clear();
    if (found.next) s.ahead.push_back(std::move(found.next));
    s.videoEnded = found.ended;
    s.clockFollowsSound = s.sound != nullptr;
    s.clock.Follow(s.sound ? &s.sound->Voice() : nullptr, s.sound ? s.sound->Rate() : 1);
    s.clock.Set(target);
    s.markerFrom = target;
    s.lastTimeUpdate = target;
    s.Notify(MF_MEDIA_ENGINE_EVENT_SEEKED);
    s.Notify(MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
    if (std::exchange(s.canPlayDue, false)) s.Notify(MF_MEDIA_ENGINE_EVENT_CANPLAY);
    s.UpdateClock();
  }

  // The picture that is on screen at `target`, and the one after it.
  Found FindPicture(TimeSpan target) {
    Found found;
    while (auto picture = reader->ReadVideoSample()) {
      const bool isLater = picture->time > target + SeekTolerance;
      if (isLater && found.shown) {
        found.next = std::move(picture);
        return found;
      }
      found.shown = std::move(picture);
      if (isLater) return found;  // The video begins after the target.
    }
    found.ended = true;
    return found;
  }

  void Play(Lock& lock) {
    const unsigned load = s.loads;
    const bool wantsPicture = s.hasVideo && !s.videoEnded && s.ahead.size() < PicturesAhead;
    EngineSound* sound = s.sound.get();
    lock.unlock();

    std::shared_ptr<const VideoSample> picture;
    const HRESULT result = ToHResult([&] {
      if (sound) sound->TopUp(*reader);
      if (wantsPicture) picture = reader->ReadVideoSample();
    });

    lock.lock();
    if (Failed(result)) return Fail(load, MF_MEDIA_ENGINE_ERR_DECODE, result);
    if (load != s.loads || s.seekTarget || !s.clock.IsRunning()) return;
    if (wantsPicture) {
      if (picture) {
        s.ahead.push_back(std::move(picture));
      } else {
        s.videoEnded = true;
      }
    }
    // Also when nothing shows the pictures, so that the reading goes on to the end.
    s.AdvancePictures();
    FollowSteadyClockWhenSoundIsDone();
    CheckTime();
    if (!wantsPicture && s.clock.IsRunning()) s.wake.wait_for(lock, PlayingTick);
  }

  void FollowSteadyClockWhenSoundIsDone() {
    if (!s.sound || !s.sound->IsDone()) return;
    if (s.clockFollowsSound) {
      s.clock.Follow(nullptr, 1);
      s.clockFollowsSound = false;
    }
    // A lost device never plays again; the next seek looks for one.
    if (s.sound->Voice().IsDeviceLost()) s.sound.reset();
  }

  void CheckTime() {
    const double now = s.clock.Now();
    if (s.marker && *s.marker > s.markerFrom && now >= *s.marker) {
      s.marker.reset();
      s.Notify(MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER);
    }
    const bool picturesDone = !s.hasVideo || s.videoEnded;
    const bool soundDone = !s.sound || s.sound->IsDone();
    if (picturesDone && soundDone && now >= s.Duration()) {
      s.ended = true;
      s.UpdateClock();
      s.clock.Set(std::max(s.Duration(), 0.0));
      s.Notify(MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
      s.Notify(MF_MEDIA_ENGINE_EVENT_ENDED);
    } else if (std::abs(now - s.lastTimeUpdate) >= TimeUpdateInterval) {
      s.lastTimeUpdate = now;
      s.Notify(MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
    }
  }

  // The application learns only the code.
  void Fail(unsigned load, MF_MEDIA_ENGINE_ERR error, HRESULT result) {
    Handled(result);
    if (load != s.loads) return;
    s.failed = true;
    s.UpdateClock();
    s.Notify(MF_MEDIA_ENGINE_EVENT_ERROR, error, static_cast<std::uint32_t>(result));
  }

  // With the lock let go, so that the application may call the engine back.
  void Deliver(Lock& lock) {
    if (s.notices.empty()) return;
    const auto notices = std::exchange(s.notices, {});
    lock.unlock();
    for (const EngineNotice& notice : notices) {
      if (s.stopping) break;
      IgnoreFailure(
          [&] { return s.callback->EventNotify(notice.event, notice.param1, notice.param2); });
    }
    lock.lock();
  }

  const std::shared_ptr<State> state;
  State& s;
  std::shared_ptr<IMFSourceReader> reader;
  PcmFormat soundFormat;
};

}  // namespace

void RunEngineThread(std::shared_ptr<MediaEngine::State> state) {
  Worker(std::move(state)).Run();
}

}  // namespace VemraDX::platform::detail
