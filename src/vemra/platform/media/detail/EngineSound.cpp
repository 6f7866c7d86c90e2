/*
 * Keeps a voice supplied with decoded sound by comparing each sample's time with the time up to
 * which sound is already queued. Where a sample starts later, silence goes in first while the
 * sample is held back. A restart clears this bookkeeping, including the end mark that stops
 * further reading.
 */
#include "vemra/platform/media/detail/EngineSound.h"

#include <algorithm>
#include <vector>

namespace VemraDX::platform::detail {
namespace {

// Each buffer holds about 100 ms, so this keeps the device fed through a busy decode.
constexpr std::size_t BuffersAhead = 3;

std::uint64_t FramesIn(TimeSpan time, std::uint32_t rate) {
  // A negative time counts as 0, as the cast to unsigned would make it huge. 500,000 units (50 ms)
  // at 48,000 Hz give 2,400 frames.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(time.count(), 0)) * rate / 10'000'000;
}

}  // namespace

EngineSound::EngineSound(PcmFormat format) : format(format), voice(ToWaveFormat(format)) {}

void EngineSound::SetLevel(double volume, bool muted) {
  voice.SetVolume(muted ? 0.0F : static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void EngineSound::Restart(TimeSpan position) {
  voice.Stop();
  voice.FlushSourceBuffers();
  queuedUntil = position;
  silenceDue = 0;
  waiting.reset();
  ended = false;
}

void EngineSound::TopUp(IMFSourceReader& reader) {
  while (!ended && voice.BuffersQueued() < BuffersAhead) {
    if (!waiting) {
      waiting = reader.ReadAudioSample();
      if (!waiting) {
        ended = true;
        break;
      }
      if (waiting->time > queuedUntil) silenceDue = FramesIn(waiting->time - queuedUntil, Rate());
    }
    if (silenceDue > 0) {
      QueueSilence(silenceDue);
      // The sample stays in `waiting`, so the loop checks the queue's length again between pieces
      // of silence.
      continue;
    }
    const std::uint64_t frames = waiting->pcm.size() / ToWaveFormat(format).nBlockAlign;
    // Counted from the sample's own time, so rounding does not add up over the stream: 4,800
    // frames at 48,000 Hz end 1,000,000 units after it.
    queuedUntil = waiting->time + TimeSpan(static_cast<std::int64_t>(frames * 10'000'000 / Rate()));
    voice.SubmitSourceBuffer(std::move(waiting->pcm));
    waiting.reset();
  }
}

// In pieces of 100 ms, so that a long gap fills the queue like sound would.
void EngineSound::QueueSilence(std::uint64_t frames) {
  const std::uint64_t piece = std::min<std::uint64_t>(frames, Rate() / 10 + 1);
  const std::size_t frameBytes = ToWaveFormat(format).nBlockAlign;
  voice.SubmitSourceBuffer(std::vector<std::uint8_t>(piece * frameBytes));
  silenceDue = frames - piece;
}

}  // namespace VemraDX::platform::detail
