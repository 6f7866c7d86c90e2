/*
 * Opens sound files whose headers may claim more than their bytes hold, and checks that such
 * claims are refused while the rest read correctly, with memory growth bounded either way.
 * SoundClaims supplies the files together with the tone or the refusal to expect. One test reads
 * PCM at two positions in three formats and reduces it to a single channel, whose peak and pitch
 * can be compared; the other goes through MediaReader and checks the length.
 */
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>

#include "support/Expect.h"
#include "support/PeakMemory.h"
#include "support/SoundClaims.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/playback/MediaReader.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX::test {
namespace {

using Reader = std::shared_ptr<IMFSourceReader>;

// Far below what a sound file made of a few bytes used to cost, and far above what reading one
// needs.
constexpr double MostMegabytes = 100;

// Its own, the movie's, and the most frames and bytes that can be asked for.
const std::optional<PcmFormat> Formats[] = {std::nullopt, PcmFormat{2, 16, 44100},
                                            PcmFormat{8, 32, 768000}};

std::string NameOf(const std::optional<PcmFormat>& format) {
  if (!format) return "its own format";
  return std::to_string(format->channels) + " x " + std::to_string(format->bitsPerSample) +
         " bits at " + std::to_string(format->samplesPerSecond) + " Hz";
}

Reader Open(const std::shared_ptr<IRandomAccessStream>& stream,
            const std::optional<PcmFormat>& format) {
  Reader reader;
  ThrowIfFailed(format ? OpenAudioReader(stream, format->channels, format->bitsPerSample,
                                         format->samplesPerSecond, reader)
                       : OpenAudioReader(stream, reader),
                "Cannot open the sound");
  return reader;
}

// One channel, from -1 to 1.
std::vector<double> Channel(const std::vector<std::uint8_t>& pcm, const PcmFormat& format,
                            int channel) {
  const std::size_t step = ToWaveFormat(format).nBlockAlign;
  std::vector<double> values;
  // Samples are interleaved: in 16-bit stereo, channel 1 starts at byte 2 and moves on by 4. The
  // values are copied out with memcpy because these offsets carry no promise of alignment.
  for (std::size_t at = channel * format.bitsPerSample / 8; at < pcm.size(); at += step) {
    if (format.bitsPerSample == 32) {
      std::int32_t value = 0;
      std::memcpy(&value, &pcm[at], sizeof value);
      values.push_back(value / 2147483648.0);
    } else {
      std::int16_t value = 0;
      std::memcpy(&value, &pcm[at], sizeof value);
      values.push_back(value / 32768.0);
    }
  }
  return values;
}

// Mono goes to the centre of more speakers.
std::vector<double> FirstSoundingChannel(const std::vector<std::uint8_t>& pcm,
                                         const PcmFormat& format) {
  std::vector<double> values;
  // Starts from an empty list, so it relies on Peak being below 0.01 for one. If no channel
  // sounds, the last is returned, and silence still has the right number of values.
  for (int channel = 0; channel < format.channels && Peak(values) < 0.01; ++channel) {
    values = Channel(pcm, format, channel);
  }
  return values;
}

// From upward crossings of zero.
double Pitch(const std::vector<double>& values, double rate) {
  int crossings = 0;
  // A tone passes from below zero to zero or above once a period. In half a second at 44100 Hz,
  // 220 crossings among 22050 values give 220 * 44100 / 22050 = 440 Hz; one crossing more or less
  // at the edges shifts this by 2 Hz.
  for (std::size_t i = 1; i < values.size(); ++i) crossings += values[i - 1] < 0 && values[i] >= 0;
  return crossings * rate / static_cast<double>(values.size());
}

// Half a second of sound from the position, all of it in place.
std::vector<double> HalfASecondFrom(IMFSourceReader& reader, TimeSpan position) {
  ThrowIfFailed(SeekReader(reader, position), "Cannot seek");
  const PcmFormat format = reader.GetAudioType();
  std::vector<std::uint8_t> pcm;
  TimeSpan expected = position;
  // Samples are taken whole and not trimmed, so the caller's exact count relies on their lengths
  // adding up to half a second. The end of the sound stops the loop early with what there is.
  while (pcm.size() < ToWaveFormat(format).nAvgBytesPerSec / 2) {
    auto sample = reader.ReadAudioSample();
    if (!sample) break;
    EXPECT_EQ(sample->time, expected);
    EXPECT_FALSE(sample->discontinuity);
    expected = sample->time + sample->duration;
    pcm.insert(pcm.end(), sample->pcm.begin(), sample->pcm.end());
  }
  return FirstSoundingChannel(pcm, format);
}

class SoundFileCost : public ::testing::Test {
 protected:
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
};

// Each file is read from its start and from the middle of its claimed length, in each format.
TEST_F(SoundFileCost, ClaimsTheBytesCannotHoldAreRefusedAndTheRestReadAtLittleCost) {
  for (const SoundClaim& claim : SoundClaims()) {
    const auto stream = OpenFileStream(claim.Make(folder));
    for (const auto& format : Formats) {
      SCOPED_TRACE(claim.name + " in " + NameOf(format));
      // Taken before the opening, so that memory used while the header is parsed counts too.
      const PeakMemory memory;
      const auto start = std::chrono::steady_clock::now();
      std::string refusal;
      try {
        const Reader reader = Open(stream, format);
        const double rate = reader->GetAudioType().samplesPerSecond;
        if (!format) {
          EXPECT_EQ(rate, std::min<double>(claim.Rate(), MaxVoiceRate));
        }
        for (const double seconds : {0.0, claim.Seconds() * 0.6}) {
          const auto sound = HalfASecondFrom(*reader, SecondsToTimeSpan(seconds));
          // Near the end less than half a second is left: a claim of 1 s read from 0.6 s has 0.4
          // s, or 17640 values at 44100 Hz. This is asserted first because Pitch divides by the
          // number of values.
          ASSERT_NEAR(sound.size(), rate * std::min(0.5, claim.Seconds() - seconds), 1)
              << "at " << seconds;
          EXPECT_NEAR(Peak(sound), claim.tone.amplitude, 0.05) << "at " << seconds;
          EXPECT_NEAR(Pitch(sound, rate), claim.Hertz(), claim.Hertz() * 0.03 + 4)
              << "at " << seconds;
        }
      } catch (const Exception& failure) {
        // A refusal has one accepted error code, and its message is kept to be matched against the
        // claim's reason. If refusal is still empty below, nothing was thrown.
        EXPECT_EQ(failure.HResult(), MF_E_INVALIDMEDIATYPE);
        refusal = failure.what();
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(!refusal.empty(), claim.IsRefused()) << refusal;
      if (claim.IsRefused()) {
        EXPECT_NE(refusal.find(claim.refusal), std::string::npos) << refusal;
      }
      EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(MostMegabytes));
      std::cout << claim.name << " in " << NameOf(format) << ": "
                << (refusal.empty() ? "read" : "refused") << ", +" << memory.GrowthMegabytes()
                << " MB, " << seconds << " s\n";
    }
  }
}

// The frame reader opens the sound too when it is asked for, and gives its whole length.
TEST_F(SoundFileCost, TheFrameReaderRefusesTheSameSoundAndTellsTheLengthOfTheRest) {
  for (const SoundClaim& claim : SoundClaims()) {
    SCOPED_TRACE(claim.name);
    const auto stream = OpenFileStream(claim.Make(folder));
    const PeakMemory memory;
    const HRESULT result = Handled(ToHResult([&] {
      const auto media =
          MediaReader::CreateInstance(stream, MediaStreamFlags::Video | MediaStreamFlags::Audio);
      // Reached when the file opens; a refused one throws before this and arrives below as the
      // HRESULT.
      EXPECT_NEAR(media->DurationSeconds(), claim.Seconds(), claim.Seconds() * 0.02);
    }));
    EXPECT_EQ(result, claim.IsRefused() ? MF_E_INVALIDMEDIATYPE : S_OK);
    EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(MostMegabytes));
  }
}

}  // namespace
}  // namespace VemraDX::test
