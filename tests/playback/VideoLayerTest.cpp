#include "vemra/playback/DXVideoLayer.h"

#include "support/CountingTrack.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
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

// A track that starts with playback starts where the paused layer was moved to, and a pause
// while the layer is closed silences it.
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

  layer->IsPlaying(false);
  layer->CurrentSeconds(0);
  layer->IsPlaying(true);
  ASSERT_TRUE(host.RunUntil([&] { return server.StreamCount() == 1; }));
  host.panel->Visibility(Visibility::Collapsed);
  layer->IsPlaying(false);
  EXPECT_TRUE(WaitUntil([&] { return server.StreamCount() == 0; }));
  host.panel->Visibility(Visibility::Visible);
  ASSERT_TRUE(Shows(0));
  for (int i = 0; i < 20; ++i) host.Step();
  EXPECT_EQ(server.StreamCount(), 0);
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
