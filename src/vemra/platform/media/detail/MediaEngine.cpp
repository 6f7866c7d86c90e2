/*
 * The callers' side of the media engine: methods change the shared state under its mutex and wake
 * the engine's thread, which does the opening, seeking and decoding. Play, pause and seek requests
 * return without waiting for that work; its progress comes back through the state and through
 * notices. Pictures are handed out by first asking whether a new one is due and then transferring
 * the current one. After shutdown, calls that open the state fail with MF_E_SHUTDOWN.
 */
#include "vemra/platform/media/detail/MediaEngine.h"

#include <algorithm>
#include <cmath>

#include "vemra/platform/media/detail/EngineState.h"
#include "vemra/platform/media/detail/FrameTransfer.h"

namespace VemraDX::platform::detail {
namespace {

using State = MediaEngine::State;
using Lock = std::unique_lock<std::mutex>;

// Infinity and NaN have no place on the clock, and `ToTimeSpan` could not round them to a whole
// number.
void RequireFinite(double seconds) {
  if (!std::isfinite(seconds)) throw Exception(E_INVALIDARG, "A media time must be finite");
}

// The engine's state, locked; raises once the engine has been shut down.
Lock Open(State& state) {
  Lock lock(state.mutex);
  // Tested with the mutex held, under which Shutdown sets the flag, so a caller that gets the lock
  // cannot be overtaken by a shutdown until it lets go.
  if (state.stopping) throw Exception(MF_E_SHUTDOWN, "The media engine has been shut down");
  return lock;
}

}  // namespace

MediaEngine::MediaEngine(std::uint32_t flags, const MediaEngineAttributes& attributes)
    : state(std::make_shared<State>(flags, attributes)) {
  // The thread holds its own reference to the state, which therefore outlives this object if
  // Shutdown has to detach the thread.
  worker = std::thread([shared = state] { RunEngineThread(shared); });
}

MediaEngine::~MediaEngine() {
  Shutdown();
}

void MediaEngine::Play() {
  const Lock lock = Open(*state);
  if (state->ended && !state->seekTarget) state->seekTarget = 0.0;  // Plays again from the start.
  state->ended = false;
  state->paused = false;
  // With a seek pending the clock stays held here; the thread starts it once that seek has
  // finished.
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
  // The clock can run slightly past the end before the thread notices, so the reported time is
  // capped.
  return state->duration > 0 ? std::min(now, state->duration) : now;
}

void MediaEngine::SetCurrentTime(double seconds) {
  RequireFinite(seconds);
  const Lock lock = Open(*state);
  // Before the source has loaded, the duration is unknown and only negative times are corrected.
  // Loading clamps the pending target again.
  const double target = state->Clamped(seconds);
  state->seekTarget = target;
  // What has not been shown yet is of the old position.
  state->ahead.clear();
  state->pictureDue = false;
  state->ended = false;
  // Comes after `seekTarget` is set, because a pending seek is what makes this stop the clock. The
  // clock then shows the target at once, though the seek itself is still to come.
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
    // Taking pictures makes room in `ahead`, so the thread can decode more.
    if (s.AdvancePictures()) s.wake.notify_all();
    // `pictureDue` may also have been set by a seek, so it is tested even when nothing advanced.
    // Clearing it here reports each change of picture once.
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
      // The lock covers only the copying. The shared pointer keeps the picture alive during the
      // slow conversion, even if the thread replaces `current` meanwhile.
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
    // Declared out here so that the device stays locked until the transfer is over.
    std::optional<IMFDXGIDeviceManager::DeviceLock> device;
    if (state->dxgiManager) device.emplace(state->dxgiManager->LockDevice());
    TransferPicture(*picture, pixelAspect, *target.pixels, destination,
                    border ? *border : MFARGB{});
  });
}

void MediaEngine::SetVolume(double volume) {
  const Lock lock = Open(*state);
  // `std::clamp` would let NaN through, so it becomes silence. The stored level is also applied to
  // sound that a later seek opens.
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
    // Only the first call goes on. Setting the flag under the mutex means the thread cannot miss
    // it between testing for work and going to sleep.
    if (state->stopping.exchange(true)) return;
    state->UpdateClock();
  }
  state->wake.notify_all();
  // The last reference may drop on the engine's own thread, which cannot wait for itself.
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
  } else {
    // The lock has been released by now, as the thread must take the mutex again to leave its
    // loop.
    worker.join();
  }
}

void MediaEngine::SetSourceFromByteStream(std::shared_ptr<IMFByteStream> stream,
                                          const std::wstring&) {
  if (!stream) throw Exception(E_INVALIDARG, "The media engine needs a byte stream");
  const Lock lock = Open(*state);
  State& s = *state;
  // The thread notes this number before it lets go of the lock, and drops its result if the number
  // has changed by the time it returns.
  ++s.loads;
  s.newSource = std::move(stream);
  s.loaded = s.failed = s.canPlayDue = s.hasVideo = s.hasAudio = false;
  s.duration = 0;
  s.paused = true;
  s.ended = false;
  s.seekTarget.reset();
  // Follows the clearing of `loaded`, which makes this hold the clock and stop the old sound
  // before the position goes back to 0.
  s.UpdateClock();
  s.clock.Set(0);
  s.marker.reset();
  s.current.reset();
  s.ahead.clear();
  s.videoEnded = s.pictureDue = false;
  // Undelivered events belong to the old source and would be taken for the new one's.
  s.notices.clear();
  s.wake.notify_all();
}

void MediaEngine::SetTimelineMarkerTimer(double seconds) {
  RequireFinite(seconds);
  const Lock lock = Open(*state);
  state->marker = seconds;
  // A marker fires only if it lies after this position. Armed for 5 s while the clock is at 8 s,
  // it stays quiet until a seek to, say, 2 s moves `markerFrom` back and playback reaches 5 s.
  state->markerFrom = state->clock.Now();
}

void MediaEngine::CancelTimelineMarkerTimer() {
  const Lock lock = Open(*state);
  state->marker.reset();
}

}  // namespace VemraDX::platform::detail
