#pragma once

#include <functional>
#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/ui/DependencyObject.h"
#include "vemra/platform/ui/ICommand.h"

namespace VemraDX {

/// The playback controls of every layer that has a time line. It plays nothing itself: each change
/// goes to a hook of the derived layer, whose failure comes out of the setter.
///
/// Use it on the thread that made it, which must run its dispatcher to see playback advance.
class DXPlayer : public DependencyObject {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXPlayer";

  /// Set when playback reaches its end; cleared by playing again or by seeking.
  bool IsPlayEnded() const { return GetValue(IsPlayEndedProperty()); }
  void IsPlayEnded(bool value) { SetValue(IsPlayEndedProperty(), value); }

  /// The play switch. It stays on at the end: turn it off and on to play again.
  bool IsPlaying() const { return GetValue(IsPlayingProperty()); }
  void IsPlaying(bool value) { SetValue(IsPlayingProperty(), value); }

  /// A still layer plays for 5 seconds until this is changed. A video layer fills it in.
  double DurationSeconds() const { return GetValue(DurationSecondsProperty()); }
  void DurationSeconds(double value) { SetValue(DurationSecondsProperty(), value); }

  /// Follows playback. Set it while paused to seek.
  ///
  /// Either time raises invalid-argument, keeping the value it had, when the new one is not finite
  /// or too large for 100 ns units; the duration also when it is negative.
  double CurrentSeconds() const { return GetValue(CurrentSecondsProperty()); }
  void CurrentSeconds(double value) { SetValue(CurrentSecondsProperty(), value); }

  /// Turning it on applies CurrentSeconds as the position.
  bool IsSeeking() const { return GetValue(IsSeekingProperty()); }
  void IsSeeking(bool value) { SetValue(IsSeekingProperty(), value); }

  /// Whether a video has sound of its own.
  bool HasAudio() const { return GetValue(HasAudioProperty()); }

  /// From 0 to 1. This and the two mutes act on a video's own sound, never on an attached track.
  double Volume() const { return GetValue(VolumeProperty()); }
  void Volume(double value) { SetValue(VolumeProperty(), value); }
  bool IsMuted() const { return GetValue(IsMutedProperty()); }
  void IsMuted(bool value) { SetValue(IsMutedProperty(), value); }
  bool IsSystemMuted() const { return GetValue(IsSystemMutedProperty()); }
  void IsSystemMuted(bool value) { SetValue(IsSystemMutedProperty(), value); }

  /// Run with a null parameter at the end of playback.
  std::shared_ptr<ICommand> PlayEndedCommand() const {
    return GetValue(PlayEndedCommandProperty());
  }
  void PlayEndedCommand(std::shared_ptr<ICommand> value) {
    SetValue(PlayEndedCommandProperty(), std::move(value));
  }

  /// Attaches the stream's sound as a track that begins at `startOffsetSeconds` on the time line.
  /// When the stream has no readable sound this raises, and the previous track stays.
  void SetAudioSource(const std::shared_ptr<IRandomAccessStream>& stream,
                      double startOffsetSeconds) {
    OnSetAudioSource(stream, startOffsetSeconds);
  }
  void ClearAudioSource() { OnClearAudioSource(); }

  static void RegisterDependencyProperties();
  static const DependencyProperty<bool>& IsPlayEndedProperty();
  static const DependencyProperty<bool>& IsPlayingProperty();
  static const DependencyProperty<double>& DurationSecondsProperty();
  static const DependencyProperty<double>& CurrentSecondsProperty();
  static const DependencyProperty<bool>& IsSeekingProperty();
  static const DependencyProperty<bool>& HasAudioProperty();
  static const DependencyProperty<double>& VolumeProperty();
  static const DependencyProperty<bool>& IsMutedProperty();
  static const DependencyProperty<bool>& IsSystemMutedProperty();
  static const DependencyProperty<std::shared_ptr<ICommand>>& PlayEndedCommandProperty();

 protected:
  DXPlayer() = default;

  virtual void OnSetAudioSource(const std::shared_ptr<IRandomAccessStream>&, double) {}
  virtual void OnClearAudioSource() {}
  virtual void OnIsPlayingChanged(const DependencyPropertyChangedEventArgs<bool>&) {}
  virtual void OnDurationSecondsChanged(const DependencyPropertyChangedEventArgs<double>&) {}
  virtual void OnCurrentSecondsChanged(const DependencyPropertyChangedEventArgs<double>&) {}
  virtual void OnVolumeChanged(const DependencyPropertyChangedEventArgs<double>&) {}
  virtual void OnIsMutedChanged(const DependencyPropertyChangedEventArgs<bool>&) {}
  virtual void OnIsSystemMutedChanged(const DependencyPropertyChangedEventArgs<bool>&) {}
  virtual void OnIsSeekingChanged(const DependencyPropertyChangedEventArgs<bool>&) {}

  void SetHasAudio(bool value) { SetValue(HasAudioProperty(), value); }

  /// Sets IsPlayEnded and runs the command. The host may start playing again from inside either, so
  /// call it last, and with no lock held.
  void RaisePlayEnded();

  /// Queues `handler` at high priority, and keeps this object alive for it. Any thread.
  void PostToUiThread(std::function<void()> handler);
};

}  // namespace VemraDX
