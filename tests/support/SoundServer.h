#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Programs.h"

namespace VemraDX::test {

/// While it exists, the process finds no audio device, whatever the machine has.
class NoSoundDevice {
 public:
  NoSoundDevice();
  ~NoSoundDevice();
};

/// A private PulseAudio server, which is the process's default device while it exists. What is
/// played on it is also what its capture device hears. Make it before anything that uses sound.
class SoundServer {
 public:
  static constexpr int Rate = 48'000;

  SoundServer();
  ~SoundServer();

  /// Ends the server as a crash would. Start brings it back at the same address.
  void Kill();
  void Start();

  /// How many playback streams are connected.
  int StreamCount() const;

 private:
  TempFolder folder;
  std::optional<BackgroundProcess> server;
};

/// Records what is played on the running SoundServer, from the end of its construction on.
class SoundRecorder {
 public:
  SoundRecorder();

  /// The left channel so far, at SoundServer::Rate. Sound played at that rate arrives bit for bit.
  std::vector<std::int16_t> Samples() const;
  double Seconds() const;

  /// The largest amplitude, from 0 to 1, of the latest stretch of this length.
  double LatestPeak(double seconds = 0.1) const;

 private:
  std::vector<std::int16_t> SamplesFrom(std::size_t first) const;
  std::size_t SampleCount() const;

  TempFolder folder;
  BackgroundProcess recorder;
};

}  // namespace VemraDX::test
