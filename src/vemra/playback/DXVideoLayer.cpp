#include "vemra/playback/DXVideoLayer.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/AudioRenderer.h"

namespace VemraDX {
namespace {

std::wstring UpToFirstNull(const std::wstring& text) {
  return text.substr(0, text.find(L'\0'));
}

// Truncated. A side that no texture can have stays one, for the device to refuse.
std::uint32_t TextureSide(float side) {
  if (!(side >= 1)) return 0;
  if (side >= 4294967296.0F) return UINT32_MAX;
  return static_cast<std::uint32_t>(side);
}

SizeU TextureSize(Size size) {
  return {TextureSide(size.Width), TextureSide(size.Height)};
}

}  // namespace

std::shared_ptr<DXVideoLayer> DXVideoLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit,
    const std::shared_ptr<IRandomAccessStream>& stream, const std::wstring& sourceUrl, Size size) {
  return std::make_shared<DXVideoLayer>(Key{}, transit, stream, sourceUrl, size);
}

DXVideoLayer::DXVideoLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                           const std::shared_ptr<IRandomAccessStream>& stream,
                           const std::wstring& sourceUrl, Size size)
    : resources(ResourcesOf(transit)),
      videoResources(*Query<IDXVideoResources>(resources, "A video needs a panel's resources")),
      baseSize(ValidExtent(size, "A video layer's size")),
      sourceUrl(UpToFirstNull(sourceUrl)),
      byteStream(MFCreateMFByteStreamOnStreamEx(stream)) {}

void DXVideoLayer::RegisterDependencyProperties() {
  LimitPlayRangeProperty();
  InSecondsProperty();
  OutSecondsProperty();
}

const DependencyProperty<bool>& DXVideoLayer::LimitPlayRangeProperty() {
  static const auto& property =
      DependencyProperty<bool>::Register<DXVideoLayer>(L"LimitPlayRange", false);
  return property;
}

// The media goes to the in point when it can play, where a refusal would leave the layer without
// a picture for good; so it is refused here.
const DependencyProperty<double>& DXVideoLayer::InSecondsProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXVideoLayer>(
      L"InSeconds", 0.0, nullptr,
      [](const DXVideoLayer&, double seconds) { (void)ValidSeconds(seconds); });
  return property;
}

const DependencyProperty<double>& DXVideoLayer::OutSecondsProperty() {
  static const auto& property =
      DependencyProperty<double>::Register<DXVideoLayer>(L"OutSeconds", 0.0);
  return property;
}

std::shared_ptr<IDXViewportOrderLayer> DXVideoLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>&) {
  throw Exception(E_NOTIMPL, "A video layer cannot be copied to other resources");
}

// Device objects and the engine

void DXVideoLayer::ReleaseDeviceResources() {
  std::shared_ptr<IMFMediaEngine> engine;
  {
    const std::lock_guard guard(lock);
    isOpen = hasFrame = frameReady = canPlay = sizeRefused = false;
    // Nothing feeds the track while the layer is closed, and the next engine starts paused.
    audio.Stop();
    engine = engineHost.Detach();
    ++engineCount;
    texture.reset();
    bitmap.reset();
  }
  // Waits for the engine's thread, which may be waiting for `lock`.
  if (engine) engine->Shutdown();
}

void DXVideoLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  CreateVideoResources();
}

void DXVideoLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!isOpen) CreateVideoResources();
}

void DXVideoLayer::CreateVideoResources() {
  if (!resources->IsReady()) return;
  hasFrame = frameReady = canPlay = sizeRefused = false;
  texture.reset();
  bitmap.reset();
  CreateTextureAndBitmap();
  if (!engineHost.ready) {
    ThrowIfFailed(engineHost.Create(videoResources.GetDxgiDeviceManager(), Share(this)),
                  "Cannot make a media engine");
    ThrowIfFailed(engineHost.SetMuted(IsSystemMuted() || IsMuted()), "Cannot mute the video");
    ThrowIfFailed(engineHost.SetVolume(Volume()), "Cannot set the video's volume");
  }
  engineHost.mediaEngineEx->SetSourceFromByteStream(byteStream, sourceUrl);
  isOpen = true;
}

// The engine converts its pictures straight into the texture, which the bitmap draws from.
void DXVideoLayer::CreateTextureAndBitmap() {
  std::shared_ptr<ID3DDeviceHandle> handle;
  ThrowIfFailed(videoResources.AcquireDeviceHandle(handle), "Cannot use the graphics device");
  try {
    texture = handle->GetDevice().CreateTexture2D(TextureSize(baseSize));
  } catch (const Exception& failure) {
    // The device refuses nothing else: the side is below 1 pixel or beyond its limit.
    sizeRefused = failure.HResult() == E_INVALIDARG;
    throw;
  }
  bitmap = resources->GetDeviceContext().CreateBitmapFromDxgiSurface(
      texture, {.alphaMode = D2D1_ALPHA_MODE_IGNORE, .dpi = {DefaultDpi, DefaultDpi}});
}

IMFMediaEngine& DXVideoLayer::Engine() const {
  if (!engineHost.ready) throw Exception(E_NOT_VALID_STATE, "The video has no media engine");
  return *engineHost.mediaEngine;
}

// Passes

bool DXVideoLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  if (!resources->IsReady() || !isOpen) return false;
  // The engine's first picture is of where it loaded, and is not shown: the seek that the
  // can-play notice makes brings the first one.
  if (canPlay && engineHost.ready && engineHost.mediaEngine->HasVideo()) {
    std::int64_t presentationTime = 0;
    if (engineHost.mediaEngine->OnVideoStreamTick(presentationTime) == S_OK) frameReady = true;
  }
  // A layer opened again while `playing` is still set shows a paused engine until the host plays
  // again, and its track waits for that too.
  if (playing && engineHost.ready && !engineHost.mediaEngine->IsPaused()) audio.Pump(lastTime);
  return frameReady;
}

bool DXVideoLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  if (!resources->IsReady()) return false;
  // There will never be a picture to wait for: the layer draws nothing and keeps no pass back.
  if (sizeRefused) return true;
  if (!isOpen || !engineHost.ready || !engineHost.mediaEngine->HasVideo()) return false;
  drawParams = params;
  if (!frameReady) return hasFrame;
  const SizeU size = texture->pixels->Size();
  const MFVideoNormalizedRect whole{0, 0, 1, 1};
  const RECT destination{0, 0, static_cast<std::int32_t>(size.width),
                         static_cast<std::int32_t>(size.height)};
  const MFARGB border{};
  if (Failed(Handled(
          engineHost.mediaEngine->TransferVideoFrame(*texture, &whole, destination, &border)))) {
    return false;
  }
  frameReady = false;
  hasFrame = true;
  return true;
}

void DXVideoLayer::Draw() {
  const std::lock_guard guard(lock);
  if (!resources->IsReady() || !isOpen || !hasFrame) return;
  ID2D1DeviceContext& context = resources->GetDeviceContext();
  context.SetTransform(drawParams.Matrix());
  const Rect fitted = GetFitRect(resources->GetWidth(), resources->GetHeight());
  context.DrawBitmap(*bitmap, RectToD2DRect(fitted), 1.0F);
}

// Playback control

void DXVideoLayer::OnIsPlayingChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  if (args.NewValue) {
    if (isOpen) Play();
  } else {
    // Also while closed, or the attached track would sound once the layer is open again.
    Pause();
  }
}

void DXVideoLayer::Pause() {
  const std::lock_guard guard(lock);
  if (!playing) return;
  playing = false;
  audio.Stop();
  if (engineHost.ready) IgnoreFailure([&] { engineHost.mediaEngine->Pause(); });
}

void DXVideoLayer::OnCurrentSecondsChanged(const DependencyPropertyChangedEventArgs<double>& args) {
  // While playing, the changes are the layer's own reports.
  if (isOpen && IsPlaying()) return;
  seekTarget = args.NewValue;
  pendingSeek = true;
  if (isOpen) ApplyPendingSeek();
}

void DXVideoLayer::OnIsSeekingChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  if (!args.NewValue) return;
  seekTarget = CurrentSeconds();
  pendingSeek = true;
  ApplyPendingSeek();
}

void DXVideoLayer::OnVolumeChanged(const DependencyPropertyChangedEventArgs<double>& args) {
  if (isOpen) ThrowIfFailed(engineHost.SetVolume(args.NewValue), "Cannot set the video's volume");
}

void DXVideoLayer::OnIsMutedChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  ApplyMute(args.NewValue || IsSystemMuted());
}

void DXVideoLayer::OnIsSystemMutedChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  ApplyMute(args.NewValue || IsMuted());
}

void DXVideoLayer::ApplyMute(bool muted) {
  if (isOpen) ThrowIfFailed(engineHost.SetMuted(muted), "Cannot mute the video");
}

void DXVideoLayer::OnSetAudioSource(const std::shared_ptr<IRandomAccessStream>& stream,
                                    double startOffsetSeconds) {
  // Opening the track reads its stream, which is better done outside the lock.
  auto track = AudioRenderer::CreateInstance(stream, startOffsetSeconds);
  const std::lock_guard guard(lock);
  audio.Attach(std::move(track));
}

void DXVideoLayer::OnClearAudioSource() {
  const std::lock_guard guard(lock);
  audio.Clear();
}

void DXVideoLayer::ApplyPendingSeek() {
  IsPlayEnded(false);
  SeekToPendingTarget();
}

void DXVideoLayer::SeekToPendingTarget() {
  if (!canPlay || !pendingSeek) return;
  pendingSeek = false;
  Engine().SetCurrentTime(ValidSeconds(seekTarget));
}

// IsPlayEnded is cleared outside the lock, where an observer may change the panel, and also when
// the engine fails to start.
void DXVideoLayer::Play() {
  try {
    if (!StartEngine()) return;
  } catch (...) {
    IsPlayEnded(false);
    throw;
  }
  IsPlayEnded(false);
}

bool DXVideoLayer::StartEngine() {
  const std::lock_guard guard(lock);
  if (!isOpen || playing || !canPlay || !IsPlaying()) return false;
  SeekToPendingTarget();
  double start = engineHost.ready ? engineHost.mediaEngine->GetCurrentTime() : 0;
  const double in = InSeconds();
  const double out = OutSeconds();
  if (LimitPlayRange()) {
    if (start < in || start >= out) {
      Engine().SetCurrentTime(ValidSeconds(in));
      start = in;
    }
    ArmOutPoint(out);
  } else if (start > out) {
    IgnoreFailure([&] { engineHost.mediaEngineEx->CancelTimelineMarkerTimer(); });
  } else {
    ArmOutPoint(out);
  }
  Engine().Play();
  playing = true;
  // The track starts from here, and not from the last report, which may be far away.
  lastTime = start;
  return true;
}

// The marker of an earlier play goes first, so that an out point which the engine cannot arm (one
// that is not finite) leaves none behind to end this play.
void DXVideoLayer::ArmOutPoint(double seconds) {
  IgnoreFailure([&] {
    engineHost.mediaEngineEx->CancelTimelineMarkerTimer();
    engineHost.mediaEngineEx->SetTimelineMarkerTimer(seconds);
  });
}

// Media events

void DXVideoLayer::OnMediaEngineEvent(std::uint32_t event, std::uint64_t, std::uint32_t) {
  switch (event) {
    case MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA:
      return PostForThisEngine(&DXVideoLayer::OnLoadedMetadata);
    case MF_MEDIA_ENGINE_EVENT_CANPLAY: return PostForThisEngine(&DXVideoLayer::OnCanPlay);
    case MF_MEDIA_ENGINE_EVENT_TIMEUPDATE: return PostForThisEngine(&DXVideoLayer::OnTimeUpdate);
    case MF_MEDIA_ENGINE_EVENT_ENDED: return PostForThisEngine(&DXVideoLayer::OnPlaybackEnded);
    case MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER: return OnTimelineMarker();
    default: return;  // Errors too: the layer shows no new pictures.
  }
}

void DXVideoLayer::OnTimelineMarker() {
  {
    const std::lock_guard guard(lock);
    if (!isOpen || !playing) return;
    playing = false;
    audio.Stop();
    if (engineHost.ready) IgnoreFailure([&] { engineHost.mediaEngine->Pause(); });
  }
  PostForThisEngine(&DXVideoLayer::OnPlaybackEnded);
}

void DXVideoLayer::PostForThisEngine(void (DXVideoLayer::*handler)()) {
  PostToUiThread([this, handler, engine = engineCount.load()] {
    if (engine == engineCount) (this->*handler)();
  });
}

void DXVideoLayer::OnLoadedMetadata() {
  if (!isOpen) return;
  DurationSeconds(engineHost.ready ? engineHost.mediaEngine->GetDuration() : 0);
  SetHasAudio(engineHost.ready && engineHost.mediaEngine->HasAudio());
}

void DXVideoLayer::OnCanPlay() {
  if (!isOpen) return;
  if (!pendingSeek) {
    // The engine starts where it likes; this shows the in point also when CurrentSeconds is at
    // it already, so that no change of the property would ask for it.
    CurrentSeconds(InSeconds());
    seekTarget = InSeconds();
    pendingSeek = true;
  }
  {
    // With the seek, so that no pass takes a picture between the two.
    const std::lock_guard guard(lock);
    canPlay = true;
    SeekToPendingTarget();
  }
  IsPlayEnded(false);
  Play();
}

void DXVideoLayer::OnTimeUpdate() {
  if (!isOpen || !IsPlaying()) return;
  const double time = engineHost.ready ? engineHost.mediaEngine->GetCurrentTime() : 0;
  {
    const std::lock_guard guard(lock);
    if (time == lastTime) return;
    // A jump back is a seek or a loop; the track follows it. It goes on by itself after a jump
    // forward.
    if (time < lastTime && playing) audio.Restart(time);
    lastTime = time;
  }
  CurrentSeconds(time);
}

void DXVideoLayer::OnPlaybackEnded() {
  if (!isOpen) return;
  pendingSeek = true;
  seekTarget = InSeconds();
  RaisePlayEnded();
}

}  // namespace VemraDX
