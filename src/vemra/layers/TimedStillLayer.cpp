#include "vemra/layers/TimedStillLayer.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/AudioRenderer.h"

namespace VemraDX {

bool TimedStillLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  if (clockRunning) audio.Pump(timeKeeper->CurrentTime());
  return NeedsRedraw();
}

void TimedStillLayer::OnTimerTick(double seconds) {
  // A clock started just below the largest time can count past it, where the property would
  // refuse the report out of the host's dispatcher.
  PostToUiThread([this, seconds] {
    if (IsPlaying() && FitsTimeSpan(seconds)) CurrentSeconds(seconds);
  });
}

void TimedStillLayer::OnTimerEnded() {
  PostToUiThread([this] { RaisePlayEnded(); });
}

void TimedStillLayer::OnSetAudioSource(const std::shared_ptr<IRandomAccessStream>& stream,
                                       double startOffsetSeconds) {
  auto track = AudioRenderer::CreateInstance(stream, startOffsetSeconds);
  const std::lock_guard guard(lock);
  audio.Attach(std::move(track));
}

void TimedStillLayer::OnClearAudioSource() {
  const std::lock_guard guard(lock);
  audio.Clear();
}

void TimedStillLayer::OnIsPlayingChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  if (!args.NewValue) return StopPlaying();
  StartPlaying();
  // Last, and outside the lock: an observer may change the layer table, or pause again.
  IsPlayEnded(false);
}

void TimedStillLayer::OnDurationSecondsChanged(
    const DependencyPropertyChangedEventArgs<double>& args) {
  timeKeeper->Duration(args.NewValue);
}

void TimedStillLayer::OnCurrentSecondsChanged(
    const DependencyPropertyChangedEventArgs<double>& args) {
  // While playing, the changes are the clock's own reports.
  if (!IsPlaying()) timeKeeper->CurrentTime(args.NewValue);
}

void TimedStillLayer::OnIsSeekingChanged(const DependencyPropertyChangedEventArgs<bool>& args) {
  if (!args.NewValue) return;
  timeKeeper->CurrentTime(CurrentSeconds());
  IsPlayEnded(false);
}

void TimedStillLayer::StartPlaying() {
  const std::lock_guard guard(lock);
  timeKeeper->Start();
  clockRunning = true;
}

void TimedStillLayer::StopPlaying() {
  const std::lock_guard guard(lock);
  clockRunning = false;
  timeKeeper->Stop();
  audio.Stop();
}

}  // namespace VemraDX
