#pragma once

#include <filesystem>
#include <span>

namespace demo {

struct Tone {
  double frequency = 0;  ///< In hertz; 0 is a rest.
  double seconds = 0;
};

/// Writes the tones one after the other as a 16-bit stereo WAV file at 44100 Hz.
void WriteTones(const std::filesystem::path& path, std::span<const Tone> tones);

}  // namespace demo
