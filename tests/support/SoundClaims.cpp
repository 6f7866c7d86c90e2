#include "support/SoundClaims.h"

namespace VemraDX::test {
namespace {

// The largest block that FLAC has: at 8 Hz one lasts more than two hours. FFmpeg cannot parse
// such blocks of 24 bits.
const std::string LongBlocks = "-c:a flac -sample_fmt s16 -frame_size 65535";

}  // namespace

std::string SoundClaim::Make(const TempFolder& folder) const {
  std::string source = tone.Source();
  if (claimedRate > 0) source += ",asetrate=" + std::to_string(claimedRate);
  return MakeSound(folder / name, source, options);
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
