/*
 * Registers the playback properties and ties the controls among them to the virtual hooks that a
 * layer overrides. The two times pass a check first; IsPlayEnded, HasAudio and PlayEndedCommand
 * have no hook, as they only carry state or the command. A layer reports its end through
 * RaisePlayEnded, and reaches the UI thread from its other threads through PostToUiThread.
 */
#include "vemra/playback/DXPlayer.h"

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

// Before a value is stored: a time that is none would stay in the property, where the layer's
// clock or engine would meet it later, with no caller left to tell.
void CheckDuration(const DXPlayer&, double seconds) {
  (void)ValidDurationSeconds(seconds);
}

// Unlike a duration, a position may be negative: -1 passes here but is refused by CheckDuration.
void CheckPosition(const DXPlayer&, double seconds) {
  (void)ValidSeconds(seconds);
}

}  // namespace

// Calling an accessor is what registers its property, so a property added to the class needs a
// line here too.
void DXPlayer::RegisterDependencyProperties() {
  IsPlayEndedProperty();
  IsPlayingProperty();
  DurationSecondsProperty();
  CurrentSecondsProperty();
  IsSeekingProperty();
  HasAudioProperty();
  VolumeProperty();
  IsMutedProperty();
  IsSystemMutedProperty();
  PlayEndedCommandProperty();
}

// The static local registers the property once, on the first call, even when threads race; later
// calls return the same reference. The other accessors work alike.
const DependencyProperty<bool>& DXPlayer::IsPlayEndedProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXPlayer>(L"IsPlayEnded", false);
  return property;
}

const DependencyProperty<bool>& DXPlayer::IsPlayingProperty() {
  // The hook is a pointer to a virtual method, so the call lands in the derived layer's override.
  static const auto& property = DependencyProperty<bool>::Register<DXPlayer>(
      L"IsPlaying", false, &DXPlayer::OnIsPlayingChanged);
  return property;
}

const DependencyProperty<double>& DXPlayer::DurationSecondsProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXPlayer>(
      L"DurationSeconds", 0.0, &DXPlayer::OnDurationSecondsChanged, &CheckDuration);
  return property;
}

const DependencyProperty<double>& DXPlayer::CurrentSecondsProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXPlayer>(
      L"CurrentSeconds", 0.0, &DXPlayer::OnCurrentSecondsChanged, &CheckPosition);
  return property;
}

const DependencyProperty<bool>& DXPlayer::IsSeekingProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXPlayer>(
      L"IsSeeking", false, &DXPlayer::OnIsSeekingChanged);
  return property;
}

const DependencyProperty<bool>& DXPlayer::HasAudioProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXPlayer>(L"HasAudio", false);
  return property;
}

const DependencyProperty<double>& DXPlayer::VolumeProperty() {
  static const auto& property =
      DependencyProperty<double>::Register<DXPlayer>(L"Volume", 1.0, &DXPlayer::OnVolumeChanged);
  return property;
}

const DependencyProperty<bool>& DXPlayer::IsMutedProperty() {
  static const auto& property =
      DependencyProperty<bool>::Register<DXPlayer>(L"IsMuted", false, &DXPlayer::OnIsMutedChanged);
  return property;
}

const DependencyProperty<bool>& DXPlayer::IsSystemMutedProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXPlayer>(
      L"IsSystemMuted", false, &DXPlayer::OnIsSystemMutedChanged);
  return property;
}

const DependencyProperty<std::shared_ptr<ICommand>>& DXPlayer::PlayEndedCommandProperty() {
  static const auto& property = DependencyProperty<std::shared_ptr<ICommand>>::Register<DXPlayer>(
      L"PlayEndedCommand", nullptr);
  return property;
}

void DXPlayer::RaisePlayEnded() {
  // Set before the command is read, so the command finds the flag on, and one that an observer has
  // just put in place is the one that runs.
  IsPlayEnded(true);
  const auto command = PlayEndedCommand();
  if (command && command->CanExecute(nullptr)) command->Execute(nullptr);
}

void DXPlayer::PostToUiThread(std::function<void()> handler) {
  // The captured owner lets a handler hold a plain `this`: the object lives at least until the
  // queued call is done.
  Dispatcher().RunAsync(CoreDispatcherPriority::High,
                        [self = Share(this), handler = std::move(handler)] { handler(); });
}

}  // namespace VemraDX
