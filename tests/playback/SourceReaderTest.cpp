/*
 * Exercises the source reader directly, through the functions that open it, seek and ask for
 * formats, on files and on byte streams held in memory. The tests generate media in a temporary
 * folder, sometimes alter its bytes, and read pictures and sound to their end. Both are pulled
 * separately from one reader: reading one to its end leaves the other where it was, while a seek
 * moves both. WatchedStream and FailingStream come between the reader and the bytes to stall or
 * fail its reads.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <utility>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Reader = std::shared_ptr<IMFSourceReader>;

constexpr MediaStreamFlags Both = MediaStreamFlags::Video | MediaStreamFlags::Audio;

std::shared_ptr<IRandomAccessStream> StreamOf(Bytes bytes) {
  return std::make_shared<InMemoryRandomAccessStream>(std::move(bytes));
}

Reader Open(const std::shared_ptr<IRandomAccessStream>& stream) {
  Reader reader;
  ThrowIfFailed(OpenSourceReader(stream, Both, nullptr, &reader), "Cannot open");
  return reader;
}

// Consumes the sound: a second call gives an empty list unless a seek comes between.
std::vector<AudioSample> ReadSound(IMFSourceReader& reader) {
  std::vector<AudioSample> samples;
  while (auto sample = reader.ReadAudioSample()) samples.push_back(std::move(*sample));
  return samples;
}

Bytes Joined(const std::vector<AudioSample>& samples) {
  Bytes pcm;
  for (const AudioSample& sample : samples) {
    pcm.insert(pcm.end(), sample.pcm.begin(), sample.pcm.end());
  }
  return pcm;
}

int CountFrames(IMFSourceReader& reader) {
  int count = 0;
  while (reader.ReadVideoSample()) ++count;
  return count;
}

class SourceReaderTest : public ::testing::Test {
 protected:
  // Picture and sound are made equally long, with 30 frames to the second of sound and a key frame
  // every 15. The 1.0 makes the product a double, as the braces allow no narrowing from int.
  Bytes Movie(const std::string& name, int seconds = 2) const {
    return ReadFile(MakeVideo(folder / name, {.frames = 30 * seconds,
                                              .sound = Tone{.seconds = 1.0 * seconds}.Source(),
                                              .options = "-g 15"}));
  }

  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
};

TEST_F(SourceReaderTest, OnlyStreamsThatAreWantedAndThereAreFound) {
  const auto silent = OpenFileStream(MakeVideo(folder / "silent.mp4", {.rate = "30000/1001"}));
  // The cover is one picture flagged attached_pic in a sound file. It must not count as video, so
  // asking for video alone finds nothing, and that is still a success.
  Ffmpeg("-i " + MakeSound(folder / "tone.wav") + " -f lavfi -i testsrc=d=0.04 -map 0 -map 1 " +
         "-c:v mjpeg -disposition:v attached_pic " + folder / "cover.mp3");
  const auto song = OpenFileStream(folder / "cover.mp3");
  const auto movie = StreamOf(Movie("movie.mp4"));

  using enum MediaStreamFlags;
  for (const auto& [stream, wanted, expected] : {std::tuple{silent, Both, Video},
                                                 {song, Video, None},
                                                 {song, Both, Audio},
                                                 {movie, Both, Both},
                                                 {movie, Audio, Audio}}) {
    MediaStreamFlags found{};
    Reader reader;
    ASSERT_EQ(OpenSourceReader(stream, wanted, &found, &reader), S_OK);
    EXPECT_EQ(found, expected);
    std::uint32_t width = 0, height = 0;
    MFRatio rate;
    WAVEFORMATEX format;
    EXPECT_EQ(GetVideoFormat(*reader, width, height, rate),
              HasStream(expected, Video) ? S_OK : MF_E_INVALIDSTREAMNUMBER);
    EXPECT_EQ(GetAudioWaveFormat(*reader, format),
              HasStream(expected, Audio) ? S_OK : MF_E_INVALIDSTREAMNUMBER);
    EXPECT_EQ(SeekReader(*reader, 500ms), S_OK);
    if (stream == silent) {
      EXPECT_EQ((SizeU{width, height}), (SizeU{160, 96}));
      EXPECT_EQ(rate, (MFRatio{30000, 1001}));
    }
  }
  Reader reader;
  EXPECT_EQ(OpenAudioReader(silent, reader), E_NOINTERFACE);
  EXPECT_EQ(reader, nullptr);
}

TEST_F(SourceReaderTest, PcmKeepsItsOwnFormatOrTakesTheOneAskedFor) {
  const struct {
    const char* codec;
    int channels;
    // The width expected when none is asked for: 24-bit samples widen to 32, while floating point
    // becomes 16-bit integers.
    std::uint16_t bits;
  } cases[] = {{"pcm_u8", 1, 8}, {"pcm_s16le", 6, 16}, {"pcm_s24le", 2, 32}, {"pcm_f32le", 2, 16}};
  for (const auto& [codec, channels, bits] : cases) {
    const std::string path =
        MakeSound(folder / "own.wav", Tone{.rate = 22050, .channels = channels}.Source(),
                  std::string("-c:a ") + codec);
    const Reader reader = Open(OpenFileStream(path));
    EXPECT_EQ(reader->GetAudioType(),
              (PcmFormat{static_cast<std::uint16_t>(channels), bits, 22050}));
    const std::string raw = bits == 8 ? "u8" : "s" + std::to_string(bits) + "le";
    const std::string expected = Ffmpeg("-i " + path + " -f " + raw + " -");
    EXPECT_TRUE(Joined(ReadSound(*reader)) == Bytes(expected.begin(), expected.end())) << codec;
  }

  const auto mono = OpenFileStream(MakeSound(folder / "mono.wav", Tone{.channels = 1}.Source()));
  Reader reader;
  EXPECT_EQ(OpenAudioReader(mono, 0, 16, 44100, reader), MF_E_INVALIDMEDIATYPE);
  EXPECT_EQ(OpenAudioReader(mono, 2, 12, 44100, reader), MF_E_INVALIDMEDIATYPE);
  EXPECT_EQ(OpenAudioReader(mono, 2, 16, 0, reader), MF_E_INVALIDMEDIATYPE);
  ASSERT_EQ(OpenAudioReader(mono, 2, 16, 44100, reader), S_OK);
  WAVEFORMATEX format;
  ASSERT_EQ(GetAudioWaveFormat(*reader, format), S_OK);
  EXPECT_EQ(format, (WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}));
  // Mono must reach the right channel at its full peak of 0.5, and the conversion has to give
  // exactly 44100 values for the one second.
  const auto right = ChannelOf(Joined(ReadSound(*reader)), 2, 1);
  EXPECT_EQ(right.size(), 44100U);
  EXPECT_NEAR(Peak(right), 0.5, 0.01);
}

// A tone of rising pitch never repeats itself, so only the right stretch of it can match.
double Sweep(double t) {
  // The phase (40 + 10t)t has the slope 40 + 20t, so the pitch climbs from 40 Hz to 120 Hz over 4
  // s. Clamping at 0 gives silence before the start, where seconds - lead is negative. The
  // aevalsrc expression in the test below must stay the same function.
  return std::clamp(t, 0.0, 0.5) * std::sin(2 * std::numbers::pi * (40 + 10 * t) * t);
}

TEST_F(SourceReaderTest, SoundResumesExactlyAtThePositionAndInStepWithThePictures) {
  const struct {
    const char* name;
    const char* options;
    double tolerance;
    bool hasVideo = false;
  } cases[] = {
      {"a.wav", "", 0.01},
      {"a.flac", "", 0.01},
      {"a.mp4", "", 0.04, true},
      {"a.mpg", "", 0.04, true},
      {"a.mp3", "-q:a 2", 0.04},
      {"a.ogg", "", 0.04},
      {"a.avi", "-c:a pcm_s16le", 0.01, true},
      // Their timestamps are whole milliseconds.
      {"a.mkv", "-c:a flac", 0.2, true},
      {"a.webm", "-c:a libopus", 0.3},
  };
  const std::string sweep = "aevalsrc='min(t,0.5)*sin(2*PI*(40+10*t)*t)':s=48000:d=4";
  for (const auto& [name, options, tolerance, hasVideo] : cases) {
    const auto stream = OpenFileStream(
        hasVideo ? MakeVideo(folder / name, {.frames = 120, .sound = sweep, .options = options})
                 : MakeSound(folder / name, sweep, options));
    // The sweep began with the first picture, whatever lead-in the encoder put before it.
    const double lead = hasVideo ? TimeSpanToSeconds(Open(stream)->ReadVideoSample()->time) : 0;
    Reader reader;
    ASSERT_EQ(OpenAudioReader(stream, 1, 16, 44100, reader), S_OK) << name;
    EXPECT_NEAR(TimeSpanToSeconds(reader->GetDuration()), 4, 0.06) << name;
    for (const double seconds : {2.3456, 0.0, 3.7, 0.2, 1.0001}) {
      SCOPED_TRACE(name + (" at " + std::to_string(seconds)));
      ASSERT_EQ(SeekReader(*reader, SecondsToTimeSpan(seconds)), S_OK);
      const AudioSample sample = reader->ReadAudioSample().value();
      EXPECT_EQ(sample.time, SecondsToTimeSpan(seconds));
      EXPECT_EQ(sample.duration, 100ms);
      EXPECT_FALSE(sample.discontinuity);
      auto error = ChannelOf(sample.pcm, 1);
      // Value i belongs to the time seconds + i / 44100, less the lead, and what the subtraction
      // leaves is the error. At 2.3456 s the pitch is about 87 Hz and the peak 0.5, so a shift of
      // 1 ms would leave about 0.27, well over the 0.04 allowed for an mp4.
      for (std::size_t i = 0; i < error.size(); ++i)
        error[i] -= Sweep(seconds - lead + i / 44100.0);
      EXPECT_LT(Peak(error), tolerance);
      for (const AudioSample& later : ReadSound(*reader)) EXPECT_FALSE(later.discontinuity);
    }
    for (const TimeSpan pastTheEnd : {TimeSpan(5s), TimeSpan::max()}) {
      ASSERT_EQ(SeekReader(*reader, pastTheEnd), S_OK) << name;
      EXPECT_FALSE(reader->ReadAudioSample()) << name;
      EXPECT_FALSE(reader->ReadAudioSample()) << name;
    }
  }
}

// At 48 kHz, sample 12000 comes at 0.25 s. Samples before it are moved by 0.5 s and the rest by 1
// s, which gives the two stretches. Blocks of 1200 samples make the change fall on a block
// boundary, since 12000 / 1200 = 10.
TEST_F(SourceReaderTest, LateSoundAndGapsKeepTheirPlaceAndAreMarked) {
  // Sound from 0.5 to 0.75 s and from 1.25 to 1.5 s, in a file whose own clock starts at 10 s.
  const Reader reader = Open(OpenFileStream(MakeVideo(
      folder / "gaps.mkv",
      {.sound = Tone{.seconds = 0.5}.Source() + ",asetnsamples=1200",
       .options =
           "-af 'asetpts=PTS+(0.5+0.5*gte(N\\,12000))/TB' -c:a pcm_s16le -output_ts_offset 10"})));
  EXPECT_EQ(reader->ReadVideoSample()->time, 0s);
  const auto marks = [&] {
    std::vector<TimeSpan> times;
    for (const AudioSample& sample : ReadSound(*reader)) {
      if (sample.discontinuity) times.push_back(sample.time);
    }
    return times;
  };
  EXPECT_EQ(marks(), (std::vector<TimeSpan>{500ms, 1250ms}));
  // 600 ms lies inside the first stretch, and resuming there is no discontinuity; 1 s lies in the
  // gap, and the sound after it is still marked, at its own time.
  for (const TimeSpan position : {600ms, 1000ms}) {
    reader->SetCurrentPosition(position);
    EXPECT_EQ(marks(), std::vector<TimeSpan>{1250ms});
  }
}

TEST_F(SourceReaderTest, FormatsThatChangeOnTheWayAreConvertedToTheFirst) {
  Bytes bytes =
      ReadFile(MakeVideo(folder / "a.ts", {.frames = 240, .sound = Tone{.seconds = 8}.Source()}));
  const Bytes more =
      ReadFile(MakeVideo(folder / "b.ts", {.frames = 30,
                                           .size = {320, 120},
                                           .sound = Tone{.rate = 32000, .channels = 1}.Source(),
                                           .options = "-c:v libx264 -output_ts_offset 8.2"}));
  // Transport streams can be joined byte by byte. The second part changes the picture size and the
  // sound format in mid-file, and its last picture is number 29, as its 30 frames are counted from
  // 0 again.
  bytes.insert(bytes.end(), more.begin(), more.end());
  const Reader reader = Open(StreamOf(bytes));

  std::shared_ptr<const VideoSample> last;
  while (auto sample = reader->ReadVideoSample()) last = std::move(sample);
  EXPECT_EQ(last->Pixels()->Size(), reader->GetVideoType().frameSize);
  EXPECT_EQ(FrameNumber(*last->Pixels()), 29);
  const WAVEFORMATEX format = ToWaveFormat(reader->GetAudioType());
  EXPECT_NEAR(1.0 * Joined(ReadSound(*reader)).size() / format.nAvgBytesPerSec, 9, 0.1);
}

TEST_F(SourceReaderTest, APictureConvertsIntoAnySize) {
  const Reader reader =
      Open(OpenFileStream(MakeVideo(folder / "video.mp4", {.frames = 6, .size = {1280, 720}})));
  for (int number = 0; const SizeU size : {SizeU{1280, 720}, {64, 36}, {333, 501}, {1920, 1080}}) {
    PixelBuffer target(size);
    reader->ReadVideoSample()->ConvertInto(target);
    EXPECT_EQ(FrameNumber(target), number++);
    EXPECT_TRUE(IsNear(Picture(target).At(size.width - 1, size.height - 1), Blue, 8));
  }
}

// Shows the position of each read to a test, which may hold it up or fail it.
class WatchedStream final : public IRandomAccessStream {
 public:
  WatchedStream(Bytes bytes, std::function<void(std::uint64_t)> beforeRead)
      : content(std::move(bytes)), beforeRead(std::move(beforeRead)) {}

  std::uint64_t Size() const override { return content.Size(); }
  void WriteAt(std::uint64_t, std::span<const std::uint8_t>) override {}
  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> buffer) override {
    // Runs on the thread that reads, before the bytes are fetched, so blocking here stalls that
    // read and an exception here becomes its failure.
    beforeRead(position);
    return content.ReadAt(position, buffer);
  }

 private:
  InMemoryRandomAccessStream content;
  const std::function<void(std::uint64_t)> beforeRead;
};

TEST_F(SourceReaderTest, OneStreamIsReadToItsEndWhileTheOtherIsStuck) {
  ManualResetEvent stalled, released;
  // Reads by the test's own thread pass; a read by another thread reports itself and waits. The id
  // is captured when the lambda is made, because its body runs on whichever thread reads.
  const auto stallOthers = [&, owner = std::this_thread::get_id()](std::uint64_t) {
    if (std::this_thread::get_id() == owner) return;
    stalled.Set();
    released.Wait();
  };
  const Reader reader = Open(std::make_shared<WatchedStream>(Movie("movie.mp4", 8), stallOthers));
  const auto sound = RunAsync([reader] { return Joined(ReadSound(*reader)).size(); });
  // EXPECT lets the test go on to released.Set() if this wait fails; returning here would leave
  // the other thread waiting on an event that is gone.
  EXPECT_TRUE(stalled.WaitFor(Deadline));
  EXPECT_EQ(CountFrames(*reader), 240);
  released.Set();
  // A frame of 16-bit stereo has 4 bytes, so the quotient counts frames: 384000 for 8 s.
  EXPECT_NEAR(sound->Get() / 4, 8 * 48000, 1024);
}

TEST_F(SourceReaderTest, AStreamThatCannotGoBackIsReadThroughAndFailsTheSeek) {
  const auto forwardOnly = [last = std::uint64_t{0}](std::uint64_t position) mutable {
    // exchange stores the new position and gives the previous one, so a read at 4096 after one at
    // 8192 throws, while repeating the same position passes.
    if (position < std::exchange(last, position)) throw Exception(E_NOTIMPL, "No way back");
  };
  const Bytes song = ReadFile(MakeSound(folder / "tone.flac", Tone{.seconds = 5}.Source()));
  const Reader reader = Open(std::make_shared<WatchedStream>(song, forwardOnly));
  EXPECT_EQ(ReadSound(*reader).size(), 50U);
  EXPECT_EQ(SeekReader(*reader, 0s), E_NOTIMPL);
}

TEST_F(SourceReaderTest, AFailedReadIsAnErrorWhereverItStrikesAndASeekRecovers) {
  for (const char* name : {"movie.mp4", "movie.webm", "movie.mpg"}) {
    const Bytes bytes = Movie(name, 3);
    const auto play = [](IMFSourceReader& reader) {
      reader.SetCurrentPosition(1s);
      return std::pair(CountFrames(reader), Joined(ReadSound(reader)).size());
    };
    const auto sound = std::make_shared<FailingStream>(bytes);
    const auto expected = play(*Open(sound));

    // The unbroken run counted its reads, and the step spreads at most 16 failing points over
    // them. With 160 reads it is 11, giving 0, 11, 22 and so on up to 154.
    for (int failing = 0; failing < sound->reads; failing += 1 + sound->reads / 16) {
      SCOPED_TRACE(name + (" from read " + std::to_string(failing)));
      const auto stream = std::make_shared<FailingStream>(bytes);
      stream->firstFailingRead = failing;
      Reader reader;
      // If Open throws, nothing is assigned and reader stays null; otherwise the failure came
      // while playing, and the reader is left to try the recovery on.
      EXPECT_RAISES(FailingStream::ReadError, play(*(reader = Open(stream))));
      if (!reader) continue;
      stream->firstFailingRead = FailingStream::Never;
      // The stream works again, yet the error stays until a seek; play begins with one and must
      // then match the unbroken run.
      EXPECT_RAISES(FailingStream::ReadError, CountFrames(*reader), ReadSound(*reader));
      EXPECT_EQ(play(*reader), expected);
    }
  }
}

TEST_F(SourceReaderTest, WhatIsNotMediaIsRefusedAndNothingElseIsOpened) {
  const std::string other = MakeVideo(folder / "other.ts");
  // Non-blocking, so that the read at the end returns -1 at once when no event is waiting.
  const int watch = inotify_init1(IN_NONBLOCK);
  const auto directory = std::filesystem::current_path();
  const ScopeExit cleanUp([&] {
    close(watch);
    std::filesystem::current_path(directory);
  });
  ASSERT_GE(inotify_add_watch(watch, other.c_str(), IN_OPEN), 0);
  // The concat script names other.ts without a path, so it could be found from here. cleanUp goes
  // back, even when an assertion ends the test early.
  std::filesystem::current_path(folder.Path());

  std::string noise(100'000, 0);
  std::ranges::generate(noise, std::minstd_rand());
  const std::string contents[] = {
      "",
      noise,
      "1\n00:00:01,000 --> 00:00:02,000\nOnly subtitles\n",
      "ffconcat version 1.0\nfile other.ts\n",
      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nfile://" + other + "\n#EXT-X-ENDLIST\n",
      "v=0\nc=IN IP4 127.0.0.1\nm=audio 5004 RTP/AVP 0\n"};
  for (const std::string& content : contents) {
    EXPECT_RAISES(MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
                  Open(StreamOf({content.begin(), content.end()})))
        << content.substr(0, 20);
  }
  char event[256];
  EXPECT_EQ(read(watch, event, sizeof event), -1) << "the other file was opened";
}

TEST_F(SourceReaderTest, RandomDamageNeverCrashesOrHangs) {
  std::minstd_rand random;
  int readable = 0;
  for (const char* name : {"movie.mp4", "movie.mkv", "movie.avi", "movie.mpg"}) {
    const Bytes original = Movie(name, 1);
    for (int trial = 0; trial < 12; ++trial) {
      Bytes bytes = original;
      // Trial 0 alters no byte and trial 11 up to 66, and every third trial also cuts the file
      // short. The generator has its default seed, so a failure can be repeated.
      for (int i = 0; i < trial * 6; ++i) bytes[random() % bytes.size()] = random() % 256;
      if (trial % 3 == 0) bytes.resize(random() % bytes.size());
      // An error is an acceptable outcome and is just not counted; the length that a damaged file
      // claims is tried as a position too. Requiring more than 12 of the 48 trials to be readable
      // keeps the test from passing on refusals alone.
      readable += !Failed(ToHResult([&] {
        const Reader reader = Open(StreamOf(bytes));
        for (const TimeSpan position : {reader->GetDuration(), TimeSpan(700ms), TimeSpan()}) {
          reader->SetCurrentPosition(position);
          while (const auto sample = reader->ReadVideoSample()) sample->Pixels();
          ReadSound(*reader);
        }
      }));
    }
  }
  EXPECT_GT(readable, 12);
}

}  // namespace
}  // namespace VemraDX::test
