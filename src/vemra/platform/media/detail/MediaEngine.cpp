#include "vemra/platform/media/detail/MediaEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "vemra/platform/audio/detail/AudioDevice.h"
#include "vemra/platform/media/IMFSourceReader.h"
#include "vemra/platform/media/detail/EngineSound.h"
#include "vemra/platform/media/detail/FrameTransfer.h"
#include "vemra/platform/media/detail/PlaybackClock.h"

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

struct Notice {
  std::uint32_t event = 0;
  std::uintptr_t param1 = 0;
  std::uint32_t param2 = 0;
};

TimeSpan ToTimeSpan(double seconds) {
  return TimeSpan(std::llround(seconds * 10'000'000));
}

double ToSeconds(TimeSpan time) {
  return static_cast<double>(time.count()) / 10'000'000;
}

void RequireFinite(double seconds) {
  if (!std::isfinite(seconds)) throw Exception(E_INVALIDARG, "A media time must be finite");
}

}  // namespace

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
  std::vector<Notice> notices;
};

namespace {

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
    return !Failed(ToHResult([&] {
      opened.SelectAudio();
      const PcmFormat decoded = opened.GetAudioType();
      soundFormat = {decoded.channels, 16, decoded.samplesPerSecond};
      opened.SelectAudio(soundFormat);
    }));
  }

  void AskForStableState() {
    s.stableState.Reset();
    (void)ToHResult([&] {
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
      (void)ToHResult([&] { opened = std::make_unique<EngineSound>(soundFormat); });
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

  void Fail(unsigned load, MF_MEDIA_ENGINE_ERR error, HRESULT result) {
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
    for (const Notice& notice : notices) {
      if (s.stopping) break;
      (void)ToHResult(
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

MediaEngine::MediaEngine(std::uint32_t flags, const MediaEngineAttributes& attributes)
    : state(std::make_shared<State>(flags, attributes)) {
  worker = std::thread([shared = state] { Worker(shared).Run(); });
}

MediaEngine::~MediaEngine() {
  Shutdown();
}

namespace {

// The engine's state, locked; raises once the engine has been shut down.
Lock Open(State& state) {
  Lock lock(state.mutex);
  if (state.stopping) throw Exception(MF_E_SHUTDOWN, "The media engine has been shut down");
  return lock;
}

}  // namespace

void MediaEngine::Play() {
  const Lock lock = Open(*state);
  if (state->ended && !state->seekTarget) state->seekTarget = 0.0;  // Plays again from the start.
  state->ended = false;
  state->paused = false;
  state->UpdateClock();
  state->wake.notify_all();
}

void MediaEngine::Pause() {
  const Lock lock = Open(*state);
  if (state->paused) return;
  state->paused = true;
  state->UpdateClock();
  // As when a seek ends: the position reported last is where the pictures stopped.
  state->Notify(MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
  state->wake.notify_all();
}

bool MediaEngine::IsPaused() const {
  const Lock lock = Open(*state);
  return state->paused;
}

bool MediaEngine::IsEnded() const {
  const Lock lock = Open(*state);
  return state->ended;
}

double MediaEngine::GetCurrentTime() const {
  const Lock lock = Open(*state);
  const double now = state->clock.Now();
  return state->duration > 0 ? std::min(now, state->duration) : now;
}

void MediaEngine::SetCurrentTime(double seconds) {
  RequireFinite(seconds);
  const Lock lock = Open(*state);
  const double target = state->Clamped(seconds);
  state->seekTarget = target;
  // What has not been shown yet is of the old position.
  state->ahead.clear();
  state->pictureDue = false;
  state->ended = false;
  state->UpdateClock();
  state->clock.Set(target);
  state->wake.notify_all();
}

double MediaEngine::GetDuration() const {
  const Lock lock = Open(*state);
  return state->Duration();
}

bool MediaEngine::HasVideo() const {
  const Lock lock = Open(*state);
  return state->loaded && state->hasVideo;
}

bool MediaEngine::HasAudio() const {
  const Lock lock = Open(*state);
  return state->loaded && state->hasAudio;
}

HRESULT MediaEngine::OnVideoStreamTick(std::int64_t& presentationTime) {
  return ToHResult([&] {
    const Lock lock = Open(*state);
    State& s = *state;
    if (!s.loaded || !s.hasVideo) return S_FALSE;
    if (s.AdvancePictures()) s.wake.notify_all();
    if (!s.current || !std::exchange(s.pictureDue, false)) return S_FALSE;
    presentationTime = s.current->time.count();
    return S_OK;
  });
}

HRESULT MediaEngine::TransferVideoFrame(ID3D11Texture2D& target,
                                        const MFVideoNormalizedRect* source,
                                        const RECT& destination, const MFARGB* border) {
  return ToHResult([&] {
    std::shared_ptr<const VideoSample> picture;
    MFRatio pixelAspect;
    {
      const Lock lock = Open(*state);
      picture = state->current;
      pixelAspect = state->videoType.pixelAspectRatio;
    }
    if (!picture) throw Exception(MF_E_INVALIDREQUEST, "The media engine has no picture yet");
    if (source &&
        (source->left != 0 || source->top != 0 || source->right != 1 || source->bottom != 1)) {
      throw Exception(E_INVALIDARG, "Only the whole picture can be transferred");
    }
    if (!target.pixels) throw Exception(E_INVALIDARG, "The texture has no pixels");
    std::optional<IMFDXGIDeviceManager::DeviceLock> device;
    if (state->dxgiManager) device.emplace(state->dxgiManager->LockDevice());
    TransferPicture(*picture, pixelAspect, *target.pixels, destination,
                    border ? *border : MFARGB{});
  });
}

void MediaEngine::SetVolume(double volume) {
  const Lock lock = Open(*state);
  state->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
  if (state->sound) state->sound->SetLevel(state->volume, state->muted);
}

double MediaEngine::GetVolume() const {
  const Lock lock = Open(*state);
  return state->volume;
}

void MediaEngine::SetMuted(bool muted) {
  const Lock lock = Open(*state);
  state->muted = muted;
  if (state->sound) state->sound->SetLevel(state->volume, state->muted);
}

bool MediaEngine::GetMuted() const {
  const Lock lock = Open(*state);
  return state->muted;
}

void MediaEngine::Shutdown() {
  {
    const Lock lock(state->mutex);
    if (state->stopping.exchange(true)) return;
    state->UpdateClock();
  }
  state->wake.notify_all();
  // The last reference may drop on the engine's own thread, which cannot wait for itself.
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
  } else {
    worker.join();
  }
}

void MediaEngine::SetSourceFromByteStream(std::shared_ptr<IMFByteStream> stream,
                                          const std::wstring&) {
  if (!stream) throw Exception(E_INVALIDARG, "The media engine needs a byte stream");
  const Lock lock = Open(*state);
  State& s = *state;
  ++s.loads;
  s.newSource = std::move(stream);
  s.loaded = s.failed = s.canPlayDue = s.hasVideo = s.hasAudio = false;
  s.duration = 0;
  s.paused = true;
  s.ended = false;
  s.seekTarget.reset();
  s.UpdateClock();
  s.clock.Set(0);
  s.marker.reset();
  s.current.reset();
  s.ahead.clear();
  s.videoEnded = s.pictureDue = false;
  s.notices.clear();
  s.wake.notify_all();
}

void MediaEngine::SetTimelineMarkerTimer(double seconds) {
  RequireFinite(seconds);
  const Lock lock = Open(*state);
  state->marker = seconds;
  state->markerFrom = state->clock.Now();
}

void MediaEngine::CancelTimelineMarkerTimer() {
  const Lock lock = Open(*state);
  state->marker.reset();
}

}  // namespace VemraDX::platform::detail
