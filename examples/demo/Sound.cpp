/*
 * Synthesizes tones and wraps them in a WAV file. The samples are gathered in memory first,
 * because the header in front of them states their size. Both the samples and the header go
 * through one little-endian byte writer, and the finished file is written in a single call.
 */
#include "demo/Sound.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "vemra/platform/base/StorageFile.h"

namespace demo {
namespace {

constexpr std::uint32_t SampleRate = 44100;
constexpr std::uint16_t Channels = 2;
constexpr std::uint16_t BytesPerSample = 2;
constexpr double Loudness = 0.3;
// Each tone fades in and out over this time, so that it starts and stops without a click.
constexpr double FadeSeconds = 0.02;

class Bytes {
 public:
  void Text(const char* text) {
    while (*text) bytes.push_back(static_cast<std::uint8_t>(*text++));
  }
  void Number(std::uint32_t value, int size) {
    // The lowest byte goes first: 44100 is AC44 in hex, and with size 4 becomes 44 AC 00 00.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes;
};

// The tone's level at `time`: a sine wave with its second harmonic, which fades out.
double Level(const Tone& tone, double time) {
  // The smallest of the three wins: 0.01 s after the start or before the end the factor is 0.5,
  // and in between it stays at 1.
  const double fade = std::min({1.0, time / FadeSeconds, (tone.seconds - time) / FadeSeconds});
  const double phase = 2 * std::numbers::pi * tone.frequency * time;
  return Loudness * fade * std::exp(-2 * time) *
         (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
}

}  // namespace

void WriteTones(const std::filesystem::path& path, std::span<const Tone> tones) {
  Bytes samples;
  for (const Tone& tone : tones) {
    // The fraction of a sample is dropped, so 0.5 s gives 22050 samples per channel.
    const auto count = static_cast<std::uint32_t>(tone.seconds * SampleRate);
    for (std::uint32_t i = 0; i < count; ++i) {
      const double level = tone.frequency > 0 ? Level(tone, i / double(SampleRate)) : 0;
      // The level stays within 0.3 either way, so the rounded value fits 16 bits.
      const auto sample = static_cast<std::int16_t>(std::lround(level * INT16_MAX));
      for (int channel = 0; channel < Channels; ++channel) {
        samples.Number(static_cast<std::uint16_t>(sample), BytesPerSample);
      }
    }
  }
  const auto dataSize = static_cast<std::uint32_t>(samples.bytes.size());
  Bytes file;
  file.Text("RIFF");
  // The size leaves out the first 8 bytes of the file: 4 for the form type, 24 for the format
  // chunk and 8 for the data chunk's header make 36.
  file.Number(36 + dataSize, 4);
  file.Text("WAVEfmt ");
  file.Number(16, 4);
  file.Number(1, 2);  // PCM
  file.Number(Channels, 2);
  file.Number(SampleRate, 4);
  // Bytes per second, here 176400; the next field is the 4 bytes that one sample of both channels
  // takes.
  file.Number(SampleRate * Channels * BytesPerSample, 4);
  file.Number(Channels * BytesPerSample, 2);
  file.Number(8 * BytesPerSample, 2);
  file.Text("data");
  file.Number(dataSize, 4);
  file.bytes.insert(file.bytes.end(), samples.bytes.begin(), samples.bytes.end());
  VemraDX::platform::OpenFileStream(path, VemraDX::platform::FileAccessMode::Create)
      ->Write(file.bytes);
}

}  // namespace demo
