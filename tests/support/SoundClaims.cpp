#include "support/SoundClaims.h"

#include <string_view>

namespace VemraDX::test {
namespace {

// The largest block that FLAC has: at 8 Hz one lasts more than two hours. FFmpeg cannot parse
// such blocks of 24 bits.
const std::string LongBlocks = "-c:a flac -sample_fmt s16 -frame_size 65535";

// Claims other channels in the format chunk of a WAV file.
void ClaimChannels(const std::string& path, int channels) {
  std::vector<std::uint8_t> bytes = ReadFile(path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t format = text.find("fmt ") + 8;
  const auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.at(format + at + i) = (value >> (8 * i)) & 0xFF;
  };
  const std::uint32_t rate = bytes.at(format + 4) | bytes.at(format + 5) << 8 |
                             bytes.at(format + 6) << 16 | bytes.at(format + 7) << 24;
  const std::uint32_t blockAlign = channels * (bytes.at(format + 14) / 8);
  put(2, channels, 2);
  put(8, rate * blockAlign, 4);
  put(12, blockAlign, 2);
  WriteFile(path, bytes);
}

}  // namespace

std::string SoundClaim::Make(const TempFolder& folder) const {
  std::string source = tone.Source();
  if (claimedRate > 0) source += ",asetrate=" + std::to_string(claimedRate);
  const std::string path = MakeSound(folder / name, source, options);
  if (claimedChannels > 0) ClaimChannels(path, claimedChannels);
  return path;
}

const std::vector<SoundClaim>& SoundClaims() {
  static const std::vector<SoundClaim> claims = {
      // Refused: no device or encoder takes such rates, and converting them costs gigabytes.
      {"8 channels at 8 Hz.flac",
       {.seconds = 10, .rate = 8000, .channels = 8},
       8,
       LongBlocks,
       "8 Hz"},
      {"8 channels at 1 Hz.flac",
       {.seconds = 10, .rate = 8000, .channels = 8},
       1,
       LongBlocks,
       "1 Hz"},
      {"1 Hz.wav", {.seconds = 4, .rate = 8000, .channels = 1}, 1, "", "1 Hz"},
      {"2147483647 Hz.wav",
       {.seconds = 0.25, .rate = 8000, .channels = 1},
       2147483647,
       "",
       "2147483647 Hz"},
      {"999 Hz.wav", {.seconds = 1, .rate = 8000, .channels = 1}, 999, "", "999 Hz"},
      {"768001 Hz.wav", {.seconds = 1, .rate = 48000, .channels = 2}, 768001, "", "768001 Hz"},
      // FFmpeg's converter remixes at most 64 channels.
      {"100 channels.wav", {.seconds = 1, .rate = 8000, .channels = 1}, 0, "", "100 channels", 100},
      // The edges of what is taken, where whole blocks would be converted 768 times over.
      {"8 channels at 1 kHz.flac", {.seconds = 20, .rate = 8000, .channels = 8}, 1000, LongBlocks},
      {"768 kHz.wav", {.seconds = 16, .rate = 48000, .channels = 2}, 768000, ""},
      // Real files, as encoders make them.
      {"8 channels at 8 kHz.flac", {.seconds = 10, .rate = 8000, .channels = 8}, 0, LongBlocks},
      {"8 kHz mono.wav", {.seconds = 3, .rate = 8000, .channels = 1}, 0, ""},
      {"44.1 kHz stereo.mp3", {.seconds = 3, .rate = 44100}, 0, "-q:a 2"},
      {"48 kHz stereo.m4a", {.seconds = 3}, 0, "-c:a aac"},
      {"96 kHz stereo.flac", {.seconds = 3, .rate = 96000}, 0, ""},
      {"5.1 at 48 kHz.m4a", {.seconds = 3, .channels = 6}, 0, "-c:a aac -b:a 512k"},
  };
  return claims;
}

}  // namespace VemraDX::test
