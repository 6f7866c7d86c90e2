#pragma once

#include "vemra/core/DeviceObjectLayer.h"
#include "vemra/core/IDXViewportOrder.h"
#include "vemra/playback/AudioPump.h"
#include "vemra/playback/DXPlayer.h"
#include "vemra/playback/PlayTimeKeeper.h"

namespace VemraDX {

/// The base of the layers whose picture stands still while they play: it gives them a clock and an
/// audio track. The track is fed by the holder's passes, and plays on past the end of the clock.
class TimedStillLayer : public DXPlayer,
                        public DeviceObjectLayer,
                        public IDXViewportOrderLayer,
                        public IPlayTimerCallback {
 public:
  /// Where the content lies in the target before zoom and pan; all zero while there is no target.
  Rect GetContentBounds() const { return ContentBoundsIn(*resources); }

  bool IsDirty(double seconds) final;

  // These only post: the clock is stopped, and waited for, under `lock`.
  void OnTimerTick(double seconds) final;
  void OnTimerEnded() final;

 protected:
  explicit TimedStillLayer(const std::shared_ptr<DXResourceTransit>& transit)
      : DeviceObjectLayer(transit) {}

  /// For CreateInstance: calls `Layer(Key, args...)` and then makes the clock, which needs a
  /// reference to the finished layer.
  template <class Layer, class... Args>
  static std::shared_ptr<Layer> Create(Args&&... args) {
    auto layer = std::make_shared<Layer>(Key{}, std::forward<Args>(args)...);
    layer->timeKeeper = PlayTimeKeeper::CreateInstance(layer, DefaultDurationSeconds);
    return layer;
  }

  /// The answer of IsDirty, asked with `lock` held.
  virtual bool NeedsRedraw() const { return isDirty; }

 private:
  static constexpr double DefaultDurationSeconds = 5.0;

  void OnSetAudioSource(const std::shared_ptr<IRandomAccessStream>& stream,
                        double startOffsetSeconds) final;
  void OnClearAudioSource() final;
  void OnIsPlayingChanged(const DependencyPropertyChangedEventArgs<bool>& args) final;
  void OnDurationSecondsChanged(const DependencyPropertyChangedEventArgs<double>& args) final;
  void OnCurrentSecondsChanged(const DependencyPropertyChangedEventArgs<double>& args) final;
  void OnIsSeekingChanged(const DependencyPropertyChangedEventArgs<bool>& args) final;
  void StartPlaying();
  void StopPlaying();

  bool clockRunning = false;
  std::shared_ptr<PlayTimeKeeper> timeKeeper;
  AudioPump audio;
};

}  // namespace VemraDX
