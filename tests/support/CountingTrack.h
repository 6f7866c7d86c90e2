#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Streams.h"

namespace VemraDX::test {

/// A WAV file at the sound server's rate whose level rises steadily and is never 0, so that each
/// sample of a recording tells where in the track it came from. Up to 5 seconds.
class CountingTrack {
 public:
  explicit CountingTrack(double seconds, int channels = 2, int bitsPerSample = 16);

  const std::vector<std::uint8_t>& Bytes() const { return wav; }
  std::shared_ptr<IRandomAccessStream> Stream() const;

  /// Whether the recording has got as far as the track's last sample.
  bool EndsIn(std::span<const std::int16_t> recording) const;

  /// Whether the recording, silence aside, is all of the track from `seconds` on.
  ::testing::AssertionResult IsHeardFrom(double seconds,
                                         std::span<const std::int16_t> recording) const;

 private:
  std::size_t frames;
  std::vector<std::uint8_t> wav;
};

/// How many silent samples lie between the first sound and the last.
std::size_t CountGaps(std::span<const std::int16_t> recording);

}  // namespace VemraDX::test
