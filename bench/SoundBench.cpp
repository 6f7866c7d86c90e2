#include <optional>
#include <stdexcept>

#include "Comparison.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX::bench {
namespace {

using namespace test;

constexpr PcmFormat MovieFormat{2, 16, 44100};

// Eight channels at 1 kHz, in blocks of 65535 samples: each lasts a minute, and makes 2.9 million
// frames of the movie's sound.
std::string MakeLongBlocks(const TempFolder& folder) {
  return MakeSound(folder / "long blocks.flac",
                   Tone{.seconds = 40, .rate = 8000, .channels = 8}.Source() + ",asetrate=1000",
                   "-c:a flac -sample_fmt s16 -frame_size 65535");
}

std::shared_ptr<IMFSourceReader> Open(const std::string& path, std::optional<PcmFormat> format) {
  std::shared_ptr<IMFSourceReader> reader;
  const auto stream = OpenFileStream(path);
  ThrowIfFailed(format ? OpenAudioReader(stream, format->channels, format->bitsPerSample,
                                         format->samplesPerSecond, reader)
                       : OpenAudioReader(stream, reader),
                "Cannot open");
  return reader;
}

// What a player asks for first: the tenth of a second at a position, here in the middle of a block.
double FirstRead(const std::string& path, std::optional<PcmFormat> format) {
  const auto reader = Open(path, format);
  return Seconds([&] {
    ThrowIfFailed(SeekReader(*reader, std::chrono::seconds(100)), "Cannot seek");
    if (!reader->ReadAudioSample()) throw std::runtime_error("No sound");
  });
}

// Converted to the movie's format, and in its own, which only decodes.
Trial Blocks() {
  DXSetup::GetInstance();
  const auto folder = std::make_shared<TempFolder>();
  const std::string path = MakeLongBlocks(*folder);
  return [=] {
    (void)folder;  // Kept until the last trial.
    return Sample{FirstRead(path, MovieFormat), FirstRead(path, std::nullopt)};
  };
}

// Ten seconds of the movie's sound.
double ReadTenSeconds(const std::string& path) {
  const auto reader = Open(path, MovieFormat);
  return Seconds([&] {
    std::size_t bytes = 0;
    while (bytes < 10 * 44100 * 4) {
      auto sample = reader->ReadAudioSample();
      if (!sample) throw std::runtime_error("The sound is too short");
      bytes += sample->pcm.size();
    }
  });
}

// From 1 kHz, 44 times over, and from the movie's own rate.
Trial Rates() {
  DXSetup::GetInstance();
  const auto folder = std::make_shared<TempFolder>();
  const std::string slow = MakeLongBlocks(*folder);
  const std::string usual =
      MakeSound(*folder / "usual.flac", Tone{.seconds = 12, .rate = 44100, .channels = 8}.Source(),
                "-c:a flac -sample_fmt s16");
  return [=] {
    (void)folder;  // Kept until the last trial.
    return Sample{ReadTenSeconds(slow), ReadTenSeconds(usual)};
  };
}

const Comparison soundBlocks("sound_read/blocks", 2, 21, Blocks);
const Comparison soundRates("sound_read/rates", 2, 7, Rates);

}  // namespace
}  // namespace VemraDX::bench
