#pragma once

#include <atomic>
#include <string>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXViewportOrder.h"
#include "vemra/playback/AudioPump.h"
#include "vemra/playback/DXPlayer.h"
#include "vemra/playback/MediaEngineHost.h"

namespace VemraDX {

/// Shows and plays a video in a panel, fitted like any layer with a size. A media engine decodes
/// it, plays its sound and keeps its time; the layer's properties drive the engine, and the
/// engine's reports come back to them on the UI thread.
///
/// Make it on the UI thread with a panel's transit. The engine is made, and the media loaded,
/// whenever the panel makes the layer's device objects; until a first picture has arrived, the
/// layer is not ready and the panel draws nothing new. A track set with SetAudioSource follows
/// the engine's position, at full volume. A CurrentSeconds or InSeconds that the media cannot hold
/// (not finite, or too large) is refused with invalid-argument, while playing too, and the property
/// keeps its value.
class DXVideoLayer final : public DXPlayer,
                           public IDXViewportOrderLayer,
                           public IMediaEngineNotifyCallback {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXVideoLayer";

  /// The texture that the pictures are converted into has `size` in pixels, which is also the
  /// layer's base size. Raises invalid-cast for a transit that is not a panel's; also raises for a
  /// null stream, and before the media start-up. `sourceUrl` only names the media: nothing but
  /// `stream` is read. A size that the panel's device cannot give a texture raises invalid-argument
  /// when the panel makes the layer's device objects; the layer then draws nothing, and holds back
  /// none of the panel's passes.
  static std::shared_ptr<DXVideoLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit,
      const std::shared_ptr<IRandomAccessStream>& stream, const std::wstring& sourceUrl, Size size);
  DXVideoLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
               const std::shared_ptr<IRandomAccessStream>& stream, const std::wstring& sourceUrl,
               Size size);

  /// Plays only from InSeconds to OutSeconds: a start outside that range moves to InSeconds.
  bool LimitPlayRange() const { return GetValue(LimitPlayRangeProperty()); }
  void LimitPlayRange(bool value) { SetValue(LimitPlayRangeProperty(), value); }
  /// Shown first once the media can play, and where playback returns to after its end.
  double InSeconds() const { return GetValue(InSecondsProperty()); }
  void InSeconds(double value) { SetValue(InSecondsProperty(), value); }
  /// Playback that starts at or before it pauses there, also without LimitPlayRange. One that is
  /// not finite pauses nothing.
  double OutSeconds() const { return GetValue(OutSecondsProperty()); }
  void OutSeconds(double value) { SetValue(OutSecondsProperty(), value); }

  static void RegisterDependencyProperties();
  static const DependencyProperty<bool>& LimitPlayRangeProperty();
  static const DependencyProperty<double>& InSecondsProperty();
  static const DependencyProperty<double>& OutSecondsProperty();

  Size GetSize() const override { return baseSize; }
  /// Raises not-implemented: a video belongs to one panel.
  std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) override;

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

  void OnMediaEngineEvent(std::uint32_t event, std::uint64_t param1, std::uint32_t param2) override;

 private:
  void OnSetAudioSource(const std::shared_ptr<IRandomAccessStream>& stream,
                        double startOffsetSeconds) override;
  void OnClearAudioSource() override;
  void OnIsPlayingChanged(const DependencyPropertyChangedEventArgs<bool>& args) override;
  void OnCurrentSecondsChanged(const DependencyPropertyChangedEventArgs<double>& args) override;
  void OnVolumeChanged(const DependencyPropertyChangedEventArgs<double>& args) override;
  void OnIsMutedChanged(const DependencyPropertyChangedEventArgs<bool>& args) override;
  void OnIsSystemMutedChanged(const DependencyPropertyChangedEventArgs<bool>& args) override;
  void OnIsSeekingChanged(const DependencyPropertyChangedEventArgs<bool>& args) override;

  // With `lock` held.
  void CreateVideoResources();
  void CreateTextureAndBitmap();
  IMFMediaEngine& Engine() const;
  void ArmOutPoint(double seconds);

  // On the UI thread, without `lock`.
  void Play();
  /// False when the layer declines to play; it raises only once past those checks.
  bool StartEngine();
  void ApplyPendingSeek();
  void SeekToPendingTarget();
  void ApplyMute(bool muted);
  void Pause();
  void OnLoadedMetadata();
  void OnCanPlay();
  void OnTimeUpdate();
  void OnPlaybackEnded();
  void OnTimelineMarker();

  /// Posts `handler` to the UI thread, where it runs only if the engine that reported has not
  /// been let go of since: a report that comes late never reaches the next engine.
  void PostForThisEngine(void (DXVideoLayer::*handler)());

  mutable CriticalSection lock;
  bool isOpen = false;
  const std::shared_ptr<IDXResources> resources;
  IDXVideoResources& videoResources;
  const Size baseSize;
  MediaEngineHost engineHost;
  const std::wstring sourceUrl;
  const std::shared_ptr<IMFByteStream> byteStream;
  DXDrawParams drawParams;
  std::shared_ptr<ID3D11Texture2D> texture;
  std::shared_ptr<ID2D1Bitmap> bitmap;
  bool sizeRefused = false;  // The device can make no texture of `baseSize`.
  bool hasFrame = false;
  bool frameReady = false;
  bool canPlay = false;
  bool playing = false;
  bool pendingSeek = false;
  double seekTarget = 0;
  double lastTime = 0;
  AudioPump audio;
  std::atomic<unsigned> engineCount{0};  // How many engines have been let go of.
};

}  // namespace VemraDX
