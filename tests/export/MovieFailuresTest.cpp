#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "export/MovieSupport.h"
#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/Picture.h"
#include "support/RecordingLayer.h"
#include "vemra/layers/DXPlaceholderLayer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::test {
namespace {

using Clips = std::vector<std::shared_ptr<TestClip>>;

// Every way in which a clip can fail or be cancelled, for each kind of clip: whatever happens, the
// export ends soon, with the failure or as cancelled, and leaves a movie that plays.
class MovieFailures : public ::testing::Test {
 protected:
  struct Kind {
    const char* name;
    bool hasFiles;
    std::function<std::shared_ptr<TestClip>()> make;
  };

  MovieFailures() {
    const auto make = [this](std::string video, std::string audio) {
      auto clip = std::make_shared<TestClip>();
      clip->start = 0.5;
      clip->end = 1.5;
      clip->video = std::move(video);
      clip->audio = std::move(audio);
      return clip;
    };
    kinds = {{"layers", false, [=] { return make({}, {}); }},
             {"audio track", true, [=, this] { return make({}, sound); }},
             {"video", true, [=, this] { return make(video, {}); }},
             {"video and track", true, [=, this] { return make(video, sound); }}};
  }

  // After a good clip, so that something has been written; in a movie with sound unless only
  // layers are there.
  Clips Movie(const std::shared_ptr<TestClip>& failing, bool withSound = false) const {
    auto first = std::make_shared<TestClip>();
    if (withSound) first->audio = sound;
    return {first, failing};
  }

  // The clip's files are read through streams that fail from read `firstFailing` on, counted for
  // each file, and are kept in `streams`.
  void ReadThroughFailingStreams(TestClip& clip, const int& firstFailing) {
    clip.open = [this, &firstFailing](const std::string& path) {
      auto stream = std::make_shared<FailingStream>(ReadFile(path));
      stream->firstFailingRead = firstFailing;
      streams.push_back(stream);
      return stream;
    };
  }

  // Ends the export, and checks what it left.
  void ExpectEnd(const MovieRun& run, HRESULT expected, const std::string& what,
                 bool isPlayable = true) {
    ASSERT_TRUE(run.action->WaitFor(Deadline)) << what << " never ended";
    EXPECT_EQ(run.action->ErrorCode(), expected) << what;
    if (isPlayable) {
      EXPECT_THAT(ProbeVideo(movie), ::testing::StartsWith("h264,Main,1280,720,30/1,")) << what;
    }
  }

  MovieRun Start(const Clips& clips) {
    return StartMovie(clips, OpenFileStream(movie, FileAccessMode::Create));
  }

  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
  const std::string movie = folder / "movie.mp4";
  const std::string video =
      MakeVideo(folder / "video.mp4", {.frames = 60, .sound = Tone{.seconds = 2}.Source()});
  const std::string sound = MakeSound(folder / "sound.wav", Tone{.seconds = 2}.Source());
  std::vector<Kind> kinds;
  std::vector<std::shared_ptr<FailingStream>> streams;
};

TEST_F(MovieFailures, AHostFailureEndsTheExport) {
  for (const Kind& kind : kinds) {
    for (const bool inFiles : {false, true}) {
      if (inFiles && !kind.hasFiles) continue;
      auto clip = kind.make();
      (inFiles ? clip->fileOutcome : clip->layersOutcome) = HostOutcome::Fail;
      ExpectEnd(Start(Movie(clip, true)), TestClip::HostError,
                std::string(kind.name) + (inFiles ? ", file" : ", layers"));
    }
  }
}

TEST_F(MovieFailures, AHostOperationThatNeverEndsIsCancelled) {
  for (const Kind& kind : kinds) {
    auto clip = kind.make();
    clip->layersOutcome = HostOutcome::Never;
    const MovieRun run = Start(Movie(clip, true));
    ASSERT_TRUE(WaitUntil([&] { return run.progress->Count(1) >= 30; }));
    run.action->Cancel();
    ExpectEnd(run, E_CANCELED, kind.name);
  }
}

TEST_F(MovieFailures, GarbageOrAnUnreadyLayerFailsTheExport) {
  const std::string garbage = folder / "garbage.mp4";
  WriteFile(garbage, std::vector<std::uint8_t>(5000, 'x'));
  for (const Kind& kind : kinds) {
    auto pending = kind.make();
    pending->layers = [](const auto&) {
      return DXLayerList{DXPlaceholderLayer::CreateInstance(true, L"pending")};
    };
    ExpectEnd(Start(Movie(pending, true)), E_FAIL, std::string(kind.name) + ", pending layer");
    if (!kind.hasFiles) continue;
    auto spoilt = kind.make();
    if (!spoilt->video.empty()) spoilt->video = garbage;
    if (!spoilt->audio.empty()) spoilt->audio = garbage;
    ExpectEnd(Start(Movie(spoilt, true)), MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
              std::string(kind.name) + ", garbage");
  }
}

// A layer that cannot let go of its device objects at the end of its clip fails the movie with
// its own code, unless the clip had already failed, and leaves none of the clip's layers to be
// drawn over the next clip: the movie ends with the clip, and every layer of it was released.
TEST_F(MovieFailures, AFailingReleaseFailsTheExportAndLeavesNoLayerBehind) {
  // A code that nothing else in the export raises.
  static constexpr HRESULT ReleaseError = MakeHResult(0x8007001F);
  constexpr std::size_t ClipFrames = 30;
  for (const bool isReady : {true, false}) {
    const std::string what = isReady ? "release" : "release after an unready layer";
    const auto log = std::make_shared<CallLog>();
    auto failing = std::make_shared<TestClip>();
    failing->layers = [log, isReady](const std::shared_ptr<DXResourceTransit>& transit) {
      auto bottom = std::make_shared<RecordingLayer>(transit, Red, "a", log);
      bottom->failing = RecordingLayer::Release;
      bottom->failure = ReleaseError;
      bottom->ready = isReady;
      return DXLayerList{bottom, std::make_shared<RecordingLayer>(transit, White, "b", log)};
    };
    // Without layers of their own, the clips around it are black.
    ExpectEnd(Start({std::make_shared<TestClip>(), failing, std::make_shared<TestClip>()}),
              isReady ? ReleaseError : E_FAIL, what);
    EXPECT_THAT(log->Take(), ::testing::EndsWith("a.Release b.Release")) << what;

    const std::vector<double> brightness = FrameBrightness(movie);
    for (std::size_t frame = 0; frame < brightness.size(); ++frame) {
      if (frame >= ClipFrames && frame < 2 * ClipFrames) {
        EXPECT_GT(brightness[frame], 200) << what << ", frame " << frame;
      } else {
        EXPECT_LT(brightness[frame], 50) << what << ", frame " << frame;
      }
    }
    EXPECT_EQ(brightness.size(), isReady ? 2 * ClipFrames : ClipFrames) << what;
  }
}

// A file that cannot be read to its end fails its clip, though the other task of the clip is
// cancelled on the way.
TEST_F(MovieFailures, AReadFailureWinsOverTheCancellationThatItCauses) {
  for (const Kind& kind : kinds) {
    if (!kind.hasFiles) continue;
    // The reads of a whole export, and then one that fails halfway through them.
    std::atomic<int> reads{0};
    int firstFailing = FailingStream::Never;
    auto clip = kind.make();
    ReadThroughFailingStreams(*clip, firstFailing);
    Start(Movie(clip, true)).action->Get();
    for (const auto& stream : streams) reads += stream->reads;
    streams.clear();
    firstFailing = reads / 2;
    ExpectEnd(Start(Movie(clip, true)), FailingStream::ReadError, kind.name);
    streams.clear();
  }
}

TEST_F(MovieFailures, ACancelInAClipLeavesAPlayableMovie) {
  for (const Kind& kind : kinds) {
    const MovieRun run = Start(Movie(kind.make(), true));
    // Into the second clip.
    ASSERT_TRUE(WaitUntil([&] { return run.progress->Count(1) >= 40; }));
    run.action->Cancel();
    ExpectEnd(run, E_CANCELED, kind.name);
    EXPECT_EQ(DecodeComplaints(movie), "") << kind.name;
  }
}

// At most `most` points from 0 to `count` - 1, evenly spread and with both ends.
std::vector<int> SpreadOver(int count, int most = 8) {
  std::vector<int> points;
  for (int step = 0; step < most && count > 0; ++step) {
    const int point = count <= most ? step : step * (count - 1) / (most - 1);
    if (point < count && (points.empty() || point != points.back())) points.push_back(point);
  }
  return points;
}

// Whichever read of a clip's file fails, across the whole export: that read's error, or, where
// the export had no need of it, a movie as good as without the failure.
TEST_F(MovieFailures, AReadFailureAnywhereEndsWithItsErrorOrAGoodMovie) {
  int firstFailing = FailingStream::Never;
  auto clip = kinds[3].make();
  ReadThroughFailingStreams(*clip, firstFailing);
  // The first read of each stream counts from 0, so a failing read is chosen per file.
  Start(Movie(clip, true)).action->Get();
  int reads = 0;
  for (const auto& stream : streams) reads = std::max<int>(reads, stream->reads);
  streams.clear();
  ASSERT_GT(reads, 3);
  for (const int failing : SpreadOver(reads)) {
    firstFailing = failing;
    const MovieRun run = Start(Movie(clip, true));
    const std::string what = "read " + std::to_string(failing);
    ASSERT_TRUE(run.action->WaitFor(Deadline)) << what << " never ended";
    const HRESULT outcome = run.action->ErrorCode();
    if (outcome != S_OK) {
      EXPECT_EQ(outcome, FailingStream::ReadError) << what;
    }
    EXPECT_THAT(ProbeVideo(movie), ::testing::StartsWith("h264,Main,1280,720,30/1,")) << what;
    EXPECT_EQ(DecodeComplaints(movie), "") << what;
    streams.clear();
  }
}

TEST_F(MovieFailures, AFailingOutputStreamFailsTheExport) {
  const Clips clips = Movie(kinds[3].make(), true);
  const auto counting = std::make_shared<FailingStream>();
  StartMovie(clips, counting).action->Get();
  const int writes = counting->writes;
  ASSERT_GT(writes, 3);
  // From the header, through the pictures, to the index at the end.
  for (const int failing : SpreadOver(writes)) {
    const auto stream = std::make_shared<FailingStream>();
    stream->firstFailingWrite = failing;
    ExpectEnd(StartMovie(clips, stream), FailingStream::WriteError,
              "write " + std::to_string(failing), false);
  }
}

TEST_F(MovieFailures, ClipTimesThatCannotBeTimedAreRefused) {
  for (const double time : {std::nan(""), 1e300, -HUGE_VAL}) {
    auto clip = std::make_shared<TestClip>();
    clip->end = time;
    const MovieRun run = StartMovie({clip}, std::make_shared<InMemoryRandomAccessStream>());
    ExpectEnd(run, E_INVALIDARG, std::to_string(time), false);
  }
  // Each time fits, but not the distance between them.
  auto apart = std::make_shared<TestClip>();
  apart->start = -9e11;
  apart->end = apart->start + 1;
  apart->audio = sound;
  apart->audioStart = 9e11;
  ExpectEnd(StartMovie({apart}, std::make_shared<InMemoryRandomAccessStream>()), E_INVALIDARG,
            "times far apart", false);
  EXPECT_RAISES(E_INVALIDARG, DXMovieMaker::CreateInstance()->Add(nullptr));
}

}  // namespace
}  // namespace VemraDX::test
