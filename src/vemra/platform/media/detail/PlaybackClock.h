#pragma once

#include <cstdint>

#include "vemra/platform/audio/IXAudio2SourceVoice.h"
#include "vemra/platform/base/Clock.h"

namespace VemraDX::platform::detail {

/// The position of a playing engine, in seconds. While it follows a voice it advances with the
/// frames that have been heard, so the pictures wait when the sound does; otherwise it follows the
/// performance counter. No lock: its owner guards it.
class PlaybackClock {
 public:
  double Now() const {
    if (!running) return base;
    if (voice) return base + static_cast<double>(voice->FramesPlayed() - framesAtBase) / rate;
    return base + static_cast<double>(QueryPerformanceCounter() - counterAtBase) /
                      static_cast<double>(QueryPerformanceFrequency());
  }

  bool IsRunning() const { return running; }

  /// Moves to `position` without changing whether it runs.
  void Set(double position) {
    base = position;
    Rebase();
  }

  void Run() {
    if (running) return;
    running = true;
    Rebase();
  }

  void Hold() {
    base = Now();
    running = false;
  }

  /// Null follows the performance counter from the present position on. The voice must outlive
  /// its use here.
  void Follow(const IXAudio2SourceVoice* newVoice, std::uint32_t samplesPerSecond) {
    base = Now();
    voice = newVoice;
    rate = samplesPerSecond;
    Rebase();
  }

 private:
  void Rebase() {
    if (voice) framesAtBase = voice->FramesPlayed();
    counterAtBase = QueryPerformanceCounter();
  }

  double base = 0;
  bool running = false;
  const IXAudio2SourceVoice* voice = nullptr;
  double rate = 1;
  std::uint64_t framesAtBase = 0;
  std::int64_t counterAtBase = 0;
};

}  // namespace VemraDX::platform::detail
