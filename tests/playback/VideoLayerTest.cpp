#include "vemra/playback/DXVideoLayer.h"

#include <algorithm>
#include <numeric>
#include <ranges>

#include "support/CountingTrack.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/RecordingLayer.h"
#include "support/SoundServer.h"
#include "support/TestPanel.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/StorageFile.h"

namespace VemraDX::test {
namespace {

struct CountingCommand final : ICommand {
  bool CanExecute(const std::shared_ptr<Object>& parameter) override { return !parameter; }
  void Execute(const std::shared_ptr<Object>&) override { ++runs; }
  int runs = 0;
};

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Two seconds of numbered frames at 30 per second, on a panel of their own size and without sound,
// so that the engine follows the stepped clock.
class VideoLayerTest : public ::testing::Test, public TestPanel {
 protected:
  VideoLayerTest() : TestPanel({160, 96}) {
    DXSetup::GetInstance();
    Load();
  }
  ~VideoLayerTest() override {
    if (layer) layer->IsPlaying(false);
  }

  std::shared_ptr<DXVideoLayer> Open(const std::string& path) { return Open(OpenFileStream(path)); }
  std::shared_ptr<DXVideoLayer> Open(std::shared_ptr<IRandomAccessStream> stream) {
    layer = DXVideoLayer::CreateInstance(transit, std::move(stream), L"video", {160, 96});
    layer->PlayEndedCommand(command);
    return layer;
  }

  Guid AddLayer() { return panel->AddLayer(layer); }

  void Replay() {
    layer->IsPlaying(false);
    layer->IsPlaying(true);
  }

  // The number of the frame on the display once it has settled on one that passes `check`.
  bool Shows(int frame) {
    return RunUntil([&] { return ShowsAFrame() && FrameNumber(TestPanel::Shown()) == frame; });
  }
  int ShownFrame() const { return ShowsAFrame() ? FrameNumber(TestPanel::Shown()) : -1; }

  // Lets the media play at about twice its speed until the condition holds.
  bool PlayUntil(const std::function<bool()>& condition) {
    return RunUntil([&] {
      if (condition()) return true;
      time.Advance(2ms);
      return false;
    });
  }

  bool Ends() {
    return PlayUntil([&] { return layer->IsPlayEnded(); });
  }

  const NoSoundDevice noSound;
  platform::testing::ManualClock time;
  const TempFolder folder;
  const std::string video = MakeVideo(folder / "video.mp4", {.sound = Tone{.seconds = 2}.Source()});
  const std::shared_ptr<CountingCommand> command = std::make_shared<CountingCommand>();
  std::shared_ptr<DXVideoLayer> layer;
};

TEST_F(VideoLayerTest, ShowsTheInPointAndTheExactFrameOfEachSeekWhilePaused) {
  Open(video)->InSeconds(0.5);
  AddLayer();
  ASSERT_TRUE(Shows(15));
  EXPECT_EQ(layer->DurationSeconds(), 2);

  // Forwards across a key frame, back within its group and back across it, onto B-frames.
  for (const auto& [seconds, frame] :
       {std::pair{1.0, 30}, {1.9, 57}, {1.45, 43}, {0.1, 3}, {0.0, 0}, {1.99, 59}, {5.0, 59}}) {
    layer->CurrentSeconds(seconds);
    EXPECT_TRUE(Shows(frame)) << seconds << " s shows " << ShownFrame();
  }
}

struct LayerSeekCase {
  const char* name;
  const char* extension;
  const char* options;
  bool skipsFrames = false;
};

void PrintTo(const LayerSeekCase& seekCase, std::ostream* out) {
  *out << seekCase.name;
}

class VideoLayerSeekTest : public VideoLayerTest,
                           public ::testing::WithParamInterface<LayerSeekCase> {};

// A paused layer shows the frame that is on screen at each time: the latest that begins at or
// before it.
TEST_P(VideoLayerSeekTest, APausedLayerShowsTheFrameOfEachTimeForwardsAndBackwards) {
  const LayerSeekCase& file = GetParam();
  std::vector<int> numbers(60);
  std::iota(numbers.begin(), numbers.end(), 0);
  if (file.skipsFrames) std::erase_if(numbers, [](int n) { return n % 7 > 1 && n % 11 > 0; });
  Open(MakeVideo(folder / (std::string("seek.") + file.extension),
                 {.filters = file.skipsFrames ? "select='lte(mod(n,7),1)+not(mod(n,11))'" : "",
                  .options = file.options}));
  AddLayer();
  ASSERT_TRUE(Shows(0));
  for (const double seconds : {1.0, 1.9, 1.45, 0.1, 0.0, 1.99, 0.55, 1.2, 0.34}) {
    const int frame = *std::ranges::find_if(numbers | std::views::reverse,
                                            [&](int n) { return n <= seconds * 30 + 0.01; });
    layer->CurrentSeconds(seconds);
    EXPECT_TRUE(Shows(frame)) << seconds << " s shows " << ShownFrame() << ", not " << frame;
  }
}

#define X264 "-c:v libx264 -preset veryfast -sc_threshold 0 -bf 3 -b_strategy 0 "
const LayerSeekCase LayerSeekCases[] = {
    {"BFrames", "mp4", X264 "-g 25"},
    {"OneKeyFrame", "mp4", X264 "-g 1000"},
    {"VariableRate", "mp4", X264 "-g 8 -fps_mode vfr", true},
    {"LateStart", "mov", X264 "-g 25 -output_ts_offset 7"},
    {"LateMatroskaWithVariableRate", "mkv", X264 "-g 25 -output_ts_offset 2 -fps_mode vfr", true},
};
#undef X264
INSTANTIATE_TEST_SUITE_P(Files, VideoLayerSeekTest, ::testing::ValuesIn(LayerSeekCases),
                         ::testing::PrintToStringParamName());

TEST_F(VideoLayerTest, PlaysOnTheSteadyClockWithoutASoundDeviceAndReplaysFromTheInPoint) {
  Open(video)->IsPlaying(true);
  AddLayer();
  ASSERT_TRUE(Shows(0));
  EXPECT_TRUE(layer->HasAudio());
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 30; }));
  EXPECT_TRUE(PlayUntil([&] { return layer->CurrentSeconds() >= 1.0; }));
  ASSERT_TRUE(Ends());
  EXPECT_EQ(ShownFrame(), 59);
  EXPECT_EQ(layer->CurrentSeconds(), 2);
  EXPECT_TRUE(layer->IsPlaying());
  EXPECT_EQ(command->runs, 1);

  Replay();
  EXPECT_TRUE(Shows(0));
  EXPECT_FALSE(layer->IsPlayEnded());
  ASSERT_TRUE(Ends());
  EXPECT_EQ(command->runs, 2);
}

TEST_F(VideoLayerTest, AnObserverOfTheEndMayTakeTheLayerOutOfThePanel) {
  Open(video)->IsPlaying(true);
  const Guid id = AddLayer();
  const auto observer = layer->Observe(DXPlayer::IsPlayEndedProperty(), [&](const auto& change) {
    if (!change.NewValue) return;
    panel->RemoveLayer(id);
    layer->IsPlaying(false);
  });
  ASSERT_TRUE(Ends());
  EXPECT_EQ(panel->LayerCount(), 0U);
  EXPECT_EQ(command->runs, 1);
}

TEST_F(VideoLayerTest, AHostsSeekBeforeTheMediaCanPlayWinsOverTheInPoint) {
  Open(video)->InSeconds(0.5);
  layer->CurrentSeconds(1);
  layer->IsPlaying(true);
  AddLayer();
  EXPECT_TRUE(Shows(30));
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 40; }));
}

// Where playback starts, and where it stops, by the range and the out point.
TEST_F(VideoLayerTest, PlaysWithinTheRangeAndPausesAtTheOutPoint) {
  struct Case {
    bool limited;
    double from;
    int firstFrame;
    double endsAt;
  };
  Open(video)->InSeconds(0.5);
  layer->OutSeconds(1);
  AddLayer();
  ASSERT_TRUE(Shows(15));
  for (const Case& test : {Case{true, 0, 15, 1},
                           {true, 0.7, 21, 1},
                           {true, 1.5, 15, 1},
                           {false, 0.2, 6, 1},
                           {false, 1.5, 45, 2}}) {
    SCOPED_TRACE(::testing::Message() << "limited " << test.limited << " from " << test.from);
    layer->IsPlaying(false);
    layer->LimitPlayRange(test.limited);
    layer->CurrentSeconds(test.from);
    layer->IsPlaying(true);
    EXPECT_TRUE(Shows(test.firstFrame)) << ShownFrame();
    ASSERT_TRUE(Ends());
    EXPECT_TRUE(RunUntil([&] { return std::abs(layer->CurrentSeconds() - test.endsAt) < 0.05; }))
        << layer->CurrentSeconds();
    for (int i = 0; i < 5; ++i) Step();  // The picture of the position where it stopped.
    const int last = ShownFrame();
    EXPECT_NEAR(last, test.endsAt * 30, 1.5);
    // Paused at the out point; still playing at the end of the media.
    time.Advance(500ms);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(ShownFrame(), last);
    EXPECT_TRUE(layer->IsPlaying());
  }
  // The next play after the out point starts at the in point again.
  layer->LimitPlayRange(true);
  layer->CurrentSeconds(0.8);
  ASSERT_TRUE(Ends());
  Replay();
  EXPECT_TRUE(Shows(15));
}

// The engine cannot arm such an out point, and the one armed by the play before must not stand in
// for it.
TEST_F(VideoLayerTest, AnOutPointThatIsNotFiniteLetsPlaybackRunToTheEnd) {
  Open(video);
  AddLayer();
  ASSERT_TRUE(Shows(0));
  for (const double out : {Infinity, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(::testing::Message() << "out point " << out);
    layer->IsPlaying(false);
    layer->OutSeconds(1.5);
    layer->CurrentSeconds(0.2);
    layer->IsPlaying(true);
    ASSERT_TRUE(PlayUntil([&] { return ShownFrame() >= 15; }));
    layer->IsPlaying(false);
    layer->OutSeconds(out);
    layer->IsPlaying(true);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(layer->CurrentSeconds(), 2);
  }
}

TEST_F(VideoLayerTest, SeeksWhilePlayingOnlyThroughIsSeeking) {
  Open(video)->IsPlaying(true);
  AddLayer();
  ASSERT_TRUE(Shows(0));
  for (const auto& [seconds, frame] : {std::pair{1.5, 45}, {0.2, 6}, {1.0, 30}}) {
    layer->CurrentSeconds(seconds);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_NE(ShownFrame(), frame);
    layer->IsSeeking(true);
    layer->IsSeeking(false);
    EXPECT_TRUE(Shows(frame)) << seconds << " s shows " << ShownFrame();
  }
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 40; }));
}

// The engine's own tests cover damaged files; here the layer only has to stay out of the way.
TEST_F(VideoLayerTest, WhatIsNotMediaNeverBecomesReady) {
  Open(std::make_shared<InMemoryRandomAccessStream>(std::vector<std::uint8_t>(5000, 7)))
      ->IsPlaying(true);
  const Guid id = AddLayer();
  for (int i = 0; i < 50; ++i) {
    time.Advance(10ms);
    Step();
  }
  EXPECT_EQ(ShownFrame(), -1);
  EXPECT_EQ(layer->DurationSeconds(), 0);
  panel->RemoveLayer(id);
}

// Without a picture the layer is never ready, and still plays its sound to the end.
TEST_F(VideoLayerTest, SoundAloneIsNeverShownAndPlaysToItsEnd) {
  Open(MakeSound(folder / "sound.wav", Tone{.seconds = 0.5}.Source()))->IsPlaying(true);
  AddLayer();
  ASSERT_TRUE(Ends());
  EXPECT_EQ(ShownFrame(), -1);
  EXPECT_TRUE(layer->HasAudio());
  EXPECT_EQ(layer->DurationSeconds(), 0.5);
  EXPECT_EQ(command->runs, 1);
}

TEST_F(VideoLayerTest, StopsCleanlyWhenReleasedRemovedOrDroppedWhilePlaying) {
  Open(video)->IsPlaying(true);
  const Guid id = AddLayer();
  ASSERT_TRUE(PlayUntil([&] { return ShownFrame() == 10; }));

  panel->Visibility(Visibility::Collapsed);
  panel->Visibility(Visibility::Visible);
  // Open again at the in point, and paused until the host plays again.
  EXPECT_TRUE(Shows(0));
  time.Advance(500ms);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(ShownFrame(), 0);
  Replay();
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 10; }));

  panel->RemoveLayer(id);
  Open(video)->IsPlaying(true);
  AddLayer();
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 10; }));
  layer.reset();
}

// Without video support the panel hands out no device manager, and the video plays all the same.
TEST_F(VideoLayerTest, PlaysOnAPanelWithoutVideoSupport) {
  panel->VideoSupporting(false);
  Open(video)->IsPlaying(true);
  AddLayer();
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 10; }));
}

constexpr double NoTimes[] = {std::numeric_limits<double>::quiet_NaN(), Infinity, -Infinity, 1e300};

// A time that the media cannot hold is refused by the setter, whether the layer is open or not and
// playing or not, and leaves the layer as it was: the property keeps its position for later seeks.
TEST_F(VideoLayerTest, RefusesTimesThatAreNotFinite) {
  const auto expectRefused = [&](double kept) {
    const double duration = layer->DurationSeconds();
    for (const double seconds : NoTimes) {
      EXPECT_RAISES(E_INVALIDARG, layer->CurrentSeconds(seconds));
      EXPECT_EQ(layer->CurrentSeconds(), kept) << "after " << seconds;
      EXPECT_RAISES(E_INVALIDARG, layer->DurationSeconds(seconds));
    }
    EXPECT_RAISES(E_INVALIDARG, layer->DurationSeconds(-1));
    EXPECT_EQ(layer->DurationSeconds(), duration);
  };
  Open(video);
  expectRefused(0);
  layer->CurrentSeconds(0.5);
  AddLayer();
  ASSERT_TRUE(Shows(15));
  expectRefused(0.5);
  layer->IsSeeking(true);
  layer->IsSeeking(false);
  layer->CurrentSeconds(1);
  EXPECT_TRUE(Shows(30));

  layer->IsPlaying(true);
  layer->CurrentSeconds(1.5);
  expectRefused(1.5);
  layer->IsSeeking(true);
  EXPECT_TRUE(Shows(45));
}

// The media could not go to such an in point when it can play, and the layer would never show a
// picture, holding back the whole panel.
TEST_F(VideoLayerTest, RefusesAnInPointThatIsNotFinite) {
  Open(video)->InSeconds(0.5);
  for (const double seconds : NoTimes) {
    EXPECT_RAISES(E_INVALIDARG, layer->InSeconds(seconds));
    EXPECT_EQ(layer->InSeconds(), 0.5) << "after " << seconds;
  }
  layer->IsPlaying(true);
  AddLayer();
  EXPECT_TRUE(Shows(15));
}

TEST_F(VideoLayerTest, ASizeThatNoTextureCanHaveIsRefusedWhenTheLayerIsAdded) {
  for (const float width : {0.0F, 0.5F, -3.0F, std::numeric_limits<float>::quiet_NaN(), 1e20F}) {
    EXPECT_RAISES(E_INVALIDARG, panel->AddLayer(DXVideoLayer::CreateInstance(
                                    transit, OpenFileStream(video), L"", {width, 96})))
        << width;
  }
}

// Such a layer stays in the panel, where it could never show a picture: it draws nothing, and the
// layers beside it go on drawing. On the device of a panel for video a side of 5000 is beyond the
// limit.
TEST_F(VideoLayerTest, ALayerWithoutRoomForAPictureHoldsBackNoPass) {
  panel->VideoSupporting(true);
  const auto below = std::make_shared<RecordingLayer>(transit, Red);
  panel->AddLayer(below);
  const auto shows = [&](Color colour) {
    below->color = colour;
    below->dirty = true;
    return RunUntil([&] { return ShowsAFrame() && Shown().CountPixels(colour) == 160 * 96; });
  };
  ASSERT_TRUE(shows(Red));
  bool green = false;
  for (const float width : {0.5F, std::numeric_limits<float>::quiet_NaN(), 5000.0F}) {
    EXPECT_RAISES(E_INVALIDARG, panel->AddLayer(DXVideoLayer::CreateInstance(
                                    transit, OpenFileStream(video), L"", {width, 96})));
    ASSERT_TRUE(shows((green = !green) ? Green : Blue)) << width;
  }
  Open(video)->InSeconds(0.5);
  AddLayer();
  EXPECT_TRUE(Shows(15));
}

// Such a layer is tried again at every resize, and fails again: that must not come out of the
// resize, keep the panel from taking its size, nor keep a loop that had ended from starting again.
TEST_F(VideoLayerTest, ALayerWithoutRoomForAPictureKeepsNoSizeFromThePanel) {
  panel->VideoSupporting(true);
  const auto below = std::make_shared<RecordingLayer>(transit, Red);
  panel->AddLayer(below);
  EXPECT_RAISES(E_INVALIDARG, panel->AddLayer(DXVideoLayer::CreateInstance(
                                  transit, OpenFileStream(video), L"", {5000, 96})));
  const auto shows = [&](const std::shared_ptr<ManualDisplay>& where, SizeU size, Color colour) {
    below->color = colour;
    below->dirty = true;
    return WaitUntil([&] {
      const Frame frame = where->LatestFrame();
      if (frame.pixels && Picture(*frame.pixels).Size() == size &&
          Picture(*frame.pixels).CountPixels(colour) ==
              static_cast<int>(size.width * size.height)) {
        return true;
      }
      where->Tick();
      display->Tick();
      return false;
    });
  };
  EXPECT_NO_THROW(display->LayoutSize({100, 50}));
  EXPECT_TRUE(shows(display, {100, 50}, Green));

  // A layer that raises from Update once is left out of that pass only; the next size shows it.
  below->failing = RecordingLayer::Prepare;
  below->failuresLeft = 1;
  below->dirty = true;
  display->Tick();
  ASSERT_TRUE(WaitUntil([&] { return below->failures == 1; }));
  EXPECT_NO_THROW(display->LayoutSize({120, 60}));
  EXPECT_TRUE(shows(display, {120, 60}, Blue));

  // On a display of a lower scale the scale comes first, and then its size.
  const auto smaller = std::make_shared<ManualDisplay>(Size{80, 48}, 0.5F);
  EXPECT_NO_THROW(panel->Parent(smaller));
  EXPECT_TRUE(shows(smaller, {40, 24}, Red));
  smaller->RunFreely();
}

TEST_F(VideoLayerTest, BelongsToAPanelAlone) {
  const auto renderer = DXImageRenderer::CreateInstance(16, 16);
  EXPECT_RAISES(E_NOINTERFACE, DXVideoLayer::CreateInstance(renderer->GetResourceTransit(),
                                                            OpenFileStream(video), L"", {1, 1}));
  EXPECT_RAISES(E_NOTIMPL, Open(video)->CreateLayer(transit));
}

// The video's own sound and an attached track, through a private sound server.
class VideoSoundTest : public ::testing::Test {
 protected:
  VideoSoundTest() { host.Load(); }

  std::shared_ptr<DXVideoLayer> Open(const VideoRecipe& recipe) {
    return DXVideoLayer::CreateInstance(
        host.transit, OpenFileStream(MakeVideo(folder / "video.mp4", recipe)), L"", {160, 96});
  }

  bool Shows(int frame) {
    return host.RunUntil([&] { return host.ShowsAFrame() && FrameNumber(host.Shown()) == frame; });
  }

  SoundServer server;
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  TestPanel host{{160, 96}};
  const TempFolder folder;
};

TEST_F(VideoSoundTest, TheVolumeAndBothMutesAreHeard) {
  const auto layer = Open({.frames = 300, .sound = Tone{.seconds = 10}.Source()});
  layer->Volume(0.5);  // Kept until the engine exists.
  layer->IsPlaying(true);
  const SoundRecorder recorder;
  host.panel->AddLayer(layer);
  const auto hears = [&](double peak) {
    return host.RunUntil([&] { return std::abs(recorder.LatestPeak() - peak) < 0.03; });
  };
  EXPECT_TRUE(hears(0.25));
  EXPECT_TRUE(host.RunUntil([&] { return layer->CurrentSeconds() > 0.5; }));

  const std::function<void()> changes[] = {
      [&] { layer->Volume(1.5); },          [&] { layer->IsMuted(true); },
      [&] { layer->IsMuted(false); },       [&] { layer->IsSystemMuted(true); },
      [&] { layer->IsSystemMuted(false); }, [&] { layer->Volume(-0.5); }};
  const double peaks[] = {0.5, 0, 0.5, 0, 0.5, 0};
  for (int i = 0; i < 6; ++i) {
    changes[i]();
    EXPECT_TRUE(hears(peaks[i])) << "change " << i << " heard at " << recorder.LatestPeak();
  }
  layer->IsPlaying(false);
}

// A track that starts with playback starts where the paused layer was moved to, and stops when
// the layer is closed.
TEST_F(VideoSoundTest, AnAttachedTrackFollowsTheLayerThroughSeeksAndPauses) {
  const auto layer = Open({.frames = 150});
  const CountingTrack track(3);
  layer->SetAudioSource(track.Stream(), 0);
  host.panel->AddLayer(layer);
  ASSERT_TRUE(Shows(0));
  layer->CurrentSeconds(1.5);
  ASSERT_TRUE(Shows(45));

  {
    const SoundRecorder recorder;
    layer->IsPlaying(true);
    ASSERT_TRUE(host.RunUntil([&] { return track.EndsIn(recorder.Samples()); }));
    EXPECT_TRUE(track.IsHeardFrom(1.5, recorder.Samples()));
  }

  // Closed while playing, with or without a pause while closed: the track stops, and stays silent
  // once the layer is open again, until the host plays again.
  for (const bool pausedWhileClosed : {true, false}) {
    SCOPED_TRACE(pausedWhileClosed ? "paused while closed" : "closed while playing");
    layer->IsPlaying(false);
    layer->CurrentSeconds(0);
    layer->IsPlaying(true);
    ASSERT_TRUE(host.RunUntil([&] { return server.StreamCount() == 1; }));
    host.panel->Visibility(Visibility::Collapsed);
    if (pausedWhileClosed) layer->IsPlaying(false);
    EXPECT_TRUE(WaitUntil([&] { return server.StreamCount() == 0; }));
    host.panel->Visibility(Visibility::Visible);
    ASSERT_TRUE(Shows(0));
    for (int i = 0; i < 20; ++i) host.Step();
    EXPECT_EQ(server.StreamCount(), 0);
  }
  layer->IsPlaying(false);
  layer->IsPlaying(true);
  EXPECT_TRUE(host.RunUntil([&] { return server.StreamCount() == 1; }));
  layer->IsPlaying(false);
}

// A beep at the frame that shows 1.5 s is heard when that frame is shown. What has been recorded
// lags what is heard by the recorder's latency, which the tolerance allows for.
TEST_F(VideoSoundTest, ThePictureKeepsTimeWithTheSound) {
  const auto layer = Open(
      {.frames = 90, .sound = "aevalsrc=0.5*sin(2*PI*1000*t)*between(t\\,1.5\\,1.6):s=48000:d=3"});
  layer->IsPlaying(true);
  const SoundRecorder recorder;
  host.panel->AddLayer(layer);
  ASSERT_TRUE(host.RunUntil([&] { return host.ShowsAFrame() && FrameNumber(host.Shown()) >= 45; }));
  const double flash = recorder.Seconds();
  ASSERT_TRUE(host.RunUntil([&] { return recorder.Seconds() > flash + 0.5; }));
  const auto samples = recorder.Samples();
  const auto beep =
      std::ranges::find_if(samples, [](std::int16_t s) { return std::abs(s) > 3000; });
  ASSERT_NE(beep, samples.end());
  const double heard = static_cast<double>(beep - samples.begin()) / SoundServer::Rate;
  EXPECT_NEAR(heard, flash, 0.08) << "the beep came " << heard - flash << " s after the flash";
  layer->IsPlaying(false);
}

// The pictures follow the sound until the server dies, and then go on by themselves.
TEST_F(VideoSoundTest, PlaysOnWhenTheSoundServerDies) {
  const auto layer = Open({.frames = 300, .sound = Tone{.seconds = 10}.Source()});
  layer->IsPlaying(true);
  host.panel->AddLayer(layer);
  ASSERT_TRUE(host.RunUntil([&] { return layer->CurrentSeconds() > 0.3; }));
  server.Kill();
  const double before = layer->CurrentSeconds();
  EXPECT_TRUE(host.RunUntil([&] { return layer->CurrentSeconds() > before + 1; }));
  layer->IsPlaying(false);
}

}  // namespace
}  // namespace VemraDX::test
