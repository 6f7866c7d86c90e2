/*
 * Follows sound and pictures on their way into a movie, one stage at a time: the writer that
 * counts time, the mixer that feeds it from two inputs, the placing of a source's sound on the
 * clip's time line, the gain, and last the MP4 writer, whose files are read back with ffprobe. The
 * stages before the MP4 writer, apart from the gain, end in a sink that keeps its samples in
 * memory. Times count units of 100 ns, so 10,000,000 is a second. Sound is 44100 Hz, 16 bit
 * stereo, which makes 4 bytes a frame.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <thread>

#include "export/MovieSupport.h"
#include "support/Expect.h"
#include "support/FailingStream.h"
#include "vemra/export/AudioMixer.h"
#include "vemra/export/ClipAudio.h"
#include "vemra/export/MediaWriter.h"
#include "vemra/export/PcmGain.h"
#include "vemra/export/SinkWriterFunctions.h"
#include "vemra/module/DXSetup.h"

namespace VemraDX::test {
namespace {

// Keeps what the writer is given, in the order given.
class RecordingSinkWriter final : public IMFSinkWriter {
 public:
  struct Written {
    std::uint32_t stream;
    std::int64_t time;
    std::int64_t duration;
    std::size_t bytes;
    std::vector<std::uint8_t> pcm;
  };

  std::uint32_t AddStream(const EncodedMediaType&) override { return streams++; }
  void SetInputMediaType(std::uint32_t, const RawMediaType&) override {}
  void BeginWriting() override {}
  void WriteSample(std::uint32_t stream, VideoBufferSample sample) override {
    Add({stream, sample.time.count(), sample.duration.count(), sample.pixels->Bytes().size(), {}});
  }
  void WriteSample(std::uint32_t stream, AudioSample sample) override {
    if (failAudio) throw Exception(STG_E_MEDIUMFULL, "full");
    Add({stream, sample.time.count(), sample.duration.count(), sample.pcm.size(), sample.pcm});
  }
  void Finalize() override {}

  // Returns a copy made under the lock, because the mixer tests write from a second thread as
  // well.
  std::vector<Written> Samples() const {
    const std::lock_guard guard(mutex);
    return samples;
  }

  std::atomic<bool> failAudio{false};

 private:
  void Add(Written written) {
    const std::lock_guard guard(mutex);
    samples.push_back(std::move(written));
  }

  std::uint32_t streams = 0;
  mutable std::mutex mutex;
  std::vector<Written> samples;
};

MovieDesc SoundMovie() {
  MovieDesc desc;
  desc.hasAudio = true;
  desc.totalDuration = 50'000'000;
  return desc;
}

class MediaWriterTest : public ::testing::Test {
 protected:
  MediaWriterTest() {
    // The writer takes over the sink; the plain pointer kept beside it is good only as long as the
    // writer lives.
    auto owned = std::make_unique<RecordingSinkWriter>();
    sink = owned.get();
    writer = std::make_unique<MediaWriter>(SoundMovie(), std::move(owned), 0, 1);
  }

  std::vector<DXMovieProgress> reports;
  const MovieProgressReporter reporter = [this](const DXMovieProgress& p) { reports.push_back(p); };
  RecordingSinkWriter* sink;
  std::unique_ptr<MediaWriter> writer;
};

TEST_F(MediaWriterTest, CountsTimeAndReportsEachWrite) {
  const auto frame = std::make_shared<IWICBitmap>(std::make_shared<PixelBuffer>(SizeU{64, 36}));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(writer->WriteFrame(*frame, reporter), S_OK);
  // A frame lasts 10,000,000 / 30, cut to 333333, and three of them add up to 999999. One frame of
  // sound is 10,000,000 / 44100 = 226.7, cut to 226.
  EXPECT_EQ(writer->VideoTime(), 999999);
  const std::vector<std::uint8_t> pcm(4, 0);
  ASSERT_EQ(writer->WriteAudio(pcm.data(), 1, reporter, nullptr), S_OK);
  EXPECT_EQ(writer->AudioTime(), 226);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], (DXMovieProgress{writer->Id(), 1, {50'000'000, 333333}}));
  // A report carries the time of the stream just written, after the write: the sound's 226 here,
  // not the 999999 that the pictures have reached.
  EXPECT_EQ(reports[3], (DXMovieProgress{writer->Id(), 2, {50'000'000, 226}}));
  // A frame smaller than the movie's is placed at the top left of a whole frame.
  EXPECT_EQ(sink->Samples()[0].bytes, 1280u * 720 * 4);
  EXPECT_EQ(sink->Samples()[2].time, 666666);
}

TEST_F(MediaWriterTest, WritesSilenceInSecondsAndNothingForNoFrames) {
  EXPECT_EQ(writer->WriteAudio(nullptr, 0, reporter, nullptr), S_FALSE);
  EXPECT_EQ(writer->WriteSilence(0, reporter, nullptr), S_FALSE);
  EXPECT_EQ(writer->WriteSilence(-5, reporter, nullptr), S_FALSE);
  EXPECT_TRUE(reports.empty());
  // 66150 frames are 1.5 s. They go out as a sample of one second, 44100 x 4 bytes, and one of
  // half a second, but count as one write with one report.
  ASSERT_EQ(writer->WriteSilence(66150, reporter, nullptr), S_OK);
  const auto samples = sink->Samples();
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].bytes, 176400u);
  EXPECT_EQ(samples[0].duration, 10'000'000);
  EXPECT_EQ(samples[1].time, 10'000'000);
  EXPECT_EQ(samples[1].bytes, 88200u);
  EXPECT_EQ(samples[1].duration, 5'000'000);
  EXPECT_EQ(writer->AudioTime(), 15'000'000);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(MediaWriterTest, AFailedOrCancelledWriteCountsNothing) {
  sink->failAudio = true;
  const std::vector<std::uint8_t> pcm(400, 0);
  EXPECT_EQ(writer->WriteAudio(pcm.data(), 100, reporter, nullptr), STG_E_MEDIUMFULL);
  EXPECT_EQ(writer->WriteSilence(100, reporter, nullptr), STG_E_MEDIUMFULL);
  sink->failAudio = false;
  ClipCancelFlag flag;
  flag.Set();
  // Unlike a failing sink, whose code is returned, a cancellation is raised. The flag is already
  // set, yet the first second of about 2.3 s goes out, so the flag takes effect only after a piece
  // is written. The writer's time moves on only when the whole call succeeds.
  EXPECT_RAISES(E_CANCELED, (void)writer->WriteSilence(100000, reporter, &flag));
  EXPECT_EQ(sink->Samples().size(), 1u) << "the first second stays written";
  EXPECT_EQ(writer->AudioTime(), 0);
  EXPECT_TRUE(reports.empty());
}

std::vector<std::uint8_t> Pcm(std::initializer_list<std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), std::data(samples), bytes.size());
  return bytes;
}

std::vector<std::int16_t> SamplesOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  return samples;
}

TEST_F(MediaWriterTest, TheMixerAddsBothInputsWithSaturation) {
  AudioMixer mixer(*writer);
  ASSERT_EQ(mixer.Prepare(), S_OK);
  const auto first = Pcm({30000, -30000, 100, 7});
  const auto second = Pcm({10000, -10000, -300, 0});
  EXPECT_EQ(mixer.Input1().WriteAudio(first.data(), 2, reporter, nullptr), S_OK);
  EXPECT_TRUE(sink->Samples().empty()) << "nothing to add yet";
  EXPECT_EQ(mixer.Input2().WriteAudio(second.data(), 2, reporter, nullptr), S_OK);
  ASSERT_EQ(sink->Samples().size(), 1u);
  // 30000 + 10000 is held at 32767 and its negative at -32768, instead of wrapping round; 100 -
  // 300 and 7 + 0 fit as they are.
  EXPECT_THAT(SamplesOf(sink->Samples()[0].pcm), ::testing::ElementsAre(32767, -32768, -200, 7));
  EXPECT_EQ(mixer.Input1().WriteAudio(first.data(), 0, reporter, nullptr), S_OK);
  ManualResetEvent space;
  AudioRing ring;
  EXPECT_EQ(mixer.WriteSamples(space, ring, first.data(), 0, reporter, nullptr), S_FALSE);
}

// One input may run a second ahead of the other, and then waits for it.
TEST_F(MediaWriterTest, TheMixerHoldsOneInputBackUntilTheOtherCatchesUp) {
  AudioMixer mixer(*writer);
  ASSERT_EQ(mixer.Prepare(), S_OK);
  std::atomic<bool> done{false};
  std::thread ahead([&] {
    EXPECT_EQ(mixer.Input1().WriteSilence(66150, reporter, nullptr), S_OK);
    done = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(done);
  EXPECT_EQ(mixer.Input2().WriteSilence(11025, reporter, nullptr), S_OK);
  EXPECT_EQ(writer->AudioTime(), 2'500'000);
  // 11025 + 55125 = 66150 brings both inputs level, which lets the thread end. The time is read
  // after the join, when both calls are over.
  EXPECT_EQ(mixer.Input2().WriteSilence(55125, reporter, nullptr), S_OK);
  ahead.join();
  EXPECT_EQ(writer->AudioTime(), 15'000'000);
}

TEST_F(MediaWriterTest, AnInputWaitingForSpaceEndsOnceTheClipIsCancelled) {
  AudioMixer mixer(*writer);
  ASSERT_EQ(mixer.Prepare(), S_OK);
  ClipCancelFlag flag;
  HRESULT result = S_OK;
  std::thread waiting([&] {
    // Nothing feeds the second input, so 2 s of silence cannot all get through. The cancellation
    // is turned into a code here because an exception that left the thread's function would end
    // the process.
    result = ToHResult([&] { return mixer.Input1().WriteSilence(88200, reporter, &flag); });
  });
  std::this_thread::sleep_for(50ms);
  const auto cancelled = std::chrono::steady_clock::now();
  flag.Set();
  waiting.join();
  EXPECT_EQ(result, E_CANCELED);
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
}

// Hands out the blocks of sound that a test lays down, then the end.
class ScriptedSoundReader final : public IMFSourceReader {
 public:
  /// Frames of stereo sound that all hold `value`, from `seconds` on the source's time line.
  void Add(double seconds, std::int64_t frames, std::int16_t value, bool discontinuity = false) {
    AudioSample sample;
    sample.time = SecondsToTimeSpan(seconds);
    sample.duration = TimeSpan{frames * 10'000'000 / 44100};
    sample.pcm = Pcm(std::vector<std::int16_t>(static_cast<std::size_t>(frames) * 2, value));
    sample.discontinuity = discontinuity;
    blocks.push_back(std::move(sample));
  }

  bool HasVideo() const override { return false; }
  bool HasAudio() const override { return true; }
  void SelectVideo() override {}
  void SelectAudio(std::optional<PcmFormat>) override {}
  VideoMediaType GetVideoType() const override { return {}; }
  PcmFormat GetAudioType() const override { return {2, 16, 44100}; }
  TimeSpan GetDuration() const override { return {}; }
  // The position sought is ignored: blocks come out from the first one on, so a test can hand over
  // sound that lies before that place.
  void SetCurrentPosition(TimeSpan) override {}
  std::shared_ptr<const VideoSample> ReadVideoSample() override { return nullptr; }
  std::optional<AudioSample> ReadAudioSample() override {
    if (blocks.empty()) return std::nullopt;
    AudioSample next = std::move(blocks.front());
    blocks.pop_front();
    return next;
  }

 private:
  static std::vector<std::uint8_t> Pcm(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  }

  std::deque<AudioSample> blocks;
};

// Where each run of one value begins in what the writer was given, and how long it lasts.
std::vector<std::tuple<std::int16_t, std::int64_t, std::int64_t>> Runs(
    const std::vector<RecordingSinkWriter::Written>& written) {
  std::vector<std::tuple<std::int16_t, std::int64_t, std::int64_t>> runs;
  std::int64_t frame = 0;
  for (const auto& sample : written) {
    // Steps over whole stereo frames and looks at the first of the two values only. The frame
    // count runs on across samples, so a run may span several writes: frames of 5 and 5, then 7,
    // give (5, 0, 2) and (7, 2, 1).
    for (std::size_t i = 0; i + 4 <= sample.pcm.size(); i += 4, ++frame) {
      std::int16_t value;
      std::memcpy(&value, sample.pcm.data() + i, 2);
      if (runs.empty() || std::get<0>(runs.back()) != value) runs.emplace_back(value, frame, 0);
      ++std::get<2>(runs.back());
    }
  }
  return runs;
}

// The sound of a source that starts 0.5 s into a clip of 2 s, with a gap of 0.5 s that the source
// marks: each part lands where it belongs on the clip's time line, and the clip gets all its
// frames.
TEST_F(MediaWriterTest, SourceSoundKeepsItsOffsetAndItsGaps) {
  ScriptedSoundReader source;
  source.Add(0, 11025, 1000);
  source.Add(0.75, 11025, 2000, true);
  // The source's 0.75 s lands at 1.25 s of the clip, frame 55125. The first block ended at 33075,
  // so 22050 frames of silence go between, and as many again fill the clip up to 88200.
  WriteSourceAudio(*writer, source, 20'000'000, 5'000'000, reporter, nullptr, 1.0);
  using Run = std::tuple<std::int16_t, std::int64_t, std::int64_t>;
  EXPECT_THAT(
      Runs(sink->Samples()),
      ::testing::ElementsAre(Run{0, 0, 22050}, Run{1000, 22050, 11025}, Run{0, 33075, 22050},
                             Run{2000, 55125, 11025}, Run{0, 66150, 22050}));
  EXPECT_EQ(writer->AudioTime(), 20'000'000);
}

// A source that began before the clip, whose first block starts 0.1 s before the place sought:
// the clip's sound starts exactly at the clip's start, and is cut at its end.
TEST_F(MediaWriterTest, SourceSoundBeginsExactlyAtTheClip) {
  ScriptedSoundReader source;
  // These 4410 frames end exactly at 1.0 s, where the clip begins, so none of them is written. Of
  // the full second of sound that follows, the 0.5 s clip keeps 22050 frames.
  source.Add(0.9, 4410, 100);
  source.Add(1.0, 44100, 200);
  WriteSourceAudio(*writer, source, 5'000'000, -10'000'000, reporter, nullptr, 1.0);
  using Run = std::tuple<std::int16_t, std::int64_t, std::int64_t>;
  EXPECT_THAT(Runs(sink->Samples()), ::testing::ElementsAre(Run{200, 0, 22050}));
}

TEST(PcmGain, ScalesAndSaturates) {
  // Results are cut towards zero, so 1.5 gives 1 and -1.5 gives -1. A negative gain, or one that
  // is not a number, silences the sound. An infinite gain leaves 0 at 0, where plain multiplying
  // would give NaN.
  const std::tuple<double, std::int16_t, std::int16_t> cases[] = {
      {1.0, 20000, 20000},    {2.0, 20000, 32767}, {2.0, -20000, -32768}, {0.5, 3, 1},
      {0.5, -3, -1},          {-2.0, 20000, 0},    {std::nan(""), 5, 0},  {HUGE_VAL, 5, 32767},
      {HUGE_VAL, -5, -32768}, {HUGE_VAL, 0, 0}};
  for (const auto& [gain, sample, expected] : cases) {
    std::int16_t samples[] = {sample, sample};
    ApplyGain(samples, 1, 2, gain);
    EXPECT_EQ(samples[1], expected) << gain << " x " << sample;
  }
}

class SinkWriter : public ::testing::Test {
 protected:
  // The streams are added first, and only then does writing begin. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void Open(bool withSound) {
    ASSERT_EQ(CreateMp4SinkWriter(OpenFileStream(movie, FileAccessMode::Create), sinkWriter), S_OK);
    ASSERT_EQ(AddVideoStream(*sinkWriter, 64, 36, 3, 77, video), S_OK);
    if (withSound) {
      ASSERT_EQ(AddAudioStream(*sinkWriter, 2, 16, 44100, 3, audio), S_OK);
    }
    sinkWriter->BeginWriting();
  }

  void WriteFrames(int count) {
    const PixelBuffer frame({64, 36}, PixelFormat::BGR32);
    PixelBufferPool pool;
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(WriteVideoSample(*sinkWriter, video, i * 333333LL, frame.Row(0), 256, 64, 36, 64,
                                 36, 333333, pool),
                S_OK);
    }
  }

  // Declared first so that it goes last: the sink writer is destroyed before the folder that holds
  // its file, and both before the setup.
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
  const std::string movie = folder / "movie.mp4";
  std::unique_ptr<IMFSinkWriter> sinkWriter;
  std::uint32_t video = 9;
  std::uint32_t audio = 9;
};

TEST_F(SinkWriter, RoundsFrameTimesOntoTheFrameRate) {
  Open(false);
  // The frame durations passed in add up to 90 x 333333 = 29,999,970, which is 30 short of 3 s,
  // yet the file has to say 3.000000. The packet times are sorted below, as packets may be stored
  // in another order than they are shown.
  WriteFrames(90);
  sinkWriter->Finalize();
  const std::string times =
      Shell("ffprobe -v error -show_entries packet=pts_time -of csv=p=0 " + movie + " | sort -n");
  EXPECT_THAT(times, ::testing::StartsWith("0.000000\n0.033333\n0.066667\n"));
  EXPECT_EQ(ProbeVideo(movie), "h264,Main,64,36,30/1,90");
  EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=duration -of csv=p=0 " + movie),
            "3.000000\n");
  EXPECT_RAISES(MF_E_INVALIDREQUEST, sinkWriter->Finalize());
}

// A stream that stops does not hold the other back for good.
TEST_F(SinkWriter, WritesOneStreamWhileTheOtherHasStopped) {
  Open(true);
  // The sound stops after 0.1 s while the pictures go on to 2 s. If the writer waited for more
  // sound, the later frames would never get through.
  const std::vector<std::uint8_t> pcm(4 * 4410, 0);
  ASSERT_EQ(WriteAudioSample(*sinkWriter, audio, 0, pcm.data(), 4410, 2, 16, 44100), S_OK);
  WriteFrames(60);
  sinkWriter->Finalize();
  EXPECT_EQ(ProbeVideo(movie), "h264,Main,64,36,30/1,60");
  EXPECT_EQ(ProbeAudio(movie), "aac,LC,44100,2");
}

TEST_F(SinkWriter, RefusesWhatDoesNotSuitTheStream) {
  Open(true);
  VideoBufferSample picture;
  picture.pixels = std::make_shared<PixelBuffer>(SizeU{32, 36}, PixelFormat::BGR32);
  EXPECT_RAISES(MF_E_INVALIDMEDIATYPE, sinkWriter->WriteSample(audio, picture));
  // The encoder finds the wrong size on its own thread, and the next write reports it.
  EXPECT_EQ(ToHResult([&] {
              // A write may return before the encoder has seen its picture, so up to 20 writes and
              // then Finalize give the error the chance to come out.
              for (int i = 0; i < 20; ++i) sinkWriter->WriteSample(video, picture);
              sinkWriter->Finalize();
            }),
            MF_E_INVALIDMEDIATYPE);
  EXPECT_RAISES(MF_E_INVALIDSTREAMNUMBER, sinkWriter->WriteSample(7, AudioSample{}));
}

}  // namespace
}  // namespace VemraDX::test
