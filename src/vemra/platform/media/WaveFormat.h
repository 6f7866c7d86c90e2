#pragma once

#include <cstdint>

namespace VemraDX::platform {

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

/// Describes interleaved integer PCM: unsigned at 8 bits, signed and little-endian above.
struct WAVEFORMATEX {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;  ///< The bytes of one frame, which has a value for each channel.
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;
  bool operator==(const WAVEFORMATEX&) const = default;
};

/// The highest rate that a source voice plays, and so the highest of a source reader's own formats.
inline constexpr std::uint32_t MaxVoiceRate = 384'000;

/// What tells one PCM format from another.
struct PcmFormat {
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t samplesPerSecond = 0;
  bool operator==(const PcmFormat&) const = default;
};

constexpr WAVEFORMATEX ToWaveFormat(PcmFormat format) {
  const auto blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
  return {.wFormatTag = WAVE_FORMAT_PCM,
          .nChannels = format.channels,
          .nSamplesPerSec = format.samplesPerSecond,
          .nAvgBytesPerSec = format.samplesPerSecond * blockAlign,
          .nBlockAlign = blockAlign,
          .wBitsPerSample = format.bitsPerSample};
}

}  // namespace VemraDX::platform
