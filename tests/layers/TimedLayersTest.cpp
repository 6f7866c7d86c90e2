/*
 * Plays layers against a clock that the test moves by hand, so positions, ends and commands come
 * out as exact numbers. The playback fixture puts a colour layer on a panel; each step waits until
 * the layer's clock sleeps, advances the time and handles the report that arrives. A second
 * fixture adds a sound server and starts with an audible track, to follow the sound through
 * pausing, a lost server and the removal of the layer. The remaining tests compare the pixels of
 * colour and image layers, on a panel and in an offscreen renderer, and make brushes and streams
 * fail.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "support/CountingTrack.h"
#include "support/FailingStream.h"
#include "support/PeakMemory.h"
#include "support/SoundClaims.h"
#include "support/SoundServer.h"
#include "support/TestPanel.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXImageLayer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::test {
namespace {

std::shared_ptr<SolidColorBrush> Brush(Color color) {
  return std::make_shared<SolidColorBrush>(color);
}

struct CountingCommand final : ICommand {
  // Only a null parameter is accepted, so a run also shows that the layer passed none.
  bool CanExecute(const std::shared_ptr<Object>& parameter) override {
    return enabled && !parameter;
  }
  void Execute(const std::shared_ptr<Object>&) override {
    // Counted before the action, which may start the layer again from within this call.
    ++runs;
    action();
  }

  bool enabled = true;
  int runs = 0;
  std::function<void()> action = [] {};
};

class TimedLayer : public PanelFixture {
 protected:
  TimedLayer() {
    DXSetup::GetInstance();
    layer->PlayEndedCommand(command);
    Load();
  }
  ~TimedLayer() override {
    // A test may have given the layer away and left null here.
    if (layer) layer->IsPlaying(false);
  }

  // Lets time pass for a layer that is playing, up to the arrival of its report.
  void Play(std::chrono::milliseconds duration) {
    // The clock must be asleep before the time moves. Events still waiting are handled first, so
    // that an older report is not taken for the answer to this advance. A failed assertion leaves
    // only this helper, not the test that called it.
    WaitForDelay();
    panel->Dispatcher().ProcessEvents();
    const double before = layer->CurrentSeconds();
    time.Advance(duration);
    ASSERT_TRUE(WaitUntil([&] { return layer->CurrentSeconds() != before; }));
  }
  void WaitForDelay() {
    ASSERT_TRUE(WaitUntil([&] { return time.Sleepers() == 1; }));
  }
  bool Ends() {
    return WaitUntil([&] { return layer->IsPlayEnded(); });
  }

  platform::testing::ManualClock time;
  const std::shared_ptr<CountingCommand> command = std::make_shared<CountingCommand>();
  std::shared_ptr<DXColorLayer> layer = DXColorLayer::CreateInstance(transit, {1, 1});
  // Adding needs the finished layer, so this member stays below it.
  const Guid id = panel->AddLayer(layer);
};

TEST_F(TimedLayer, PlaysFiveSecondsOrItsDurationAndReplaysFromItsCommand) {
  layer->IsPlaying(true);
  // 4.9 s and then 0.1 s make up the five seconds that a layer plays when no duration was set.
  Play(4900ms);
  WaitForDelay();
  EXPECT_EQ(layer->CurrentSeconds(), 4.9);
  EXPECT_FALSE(layer->IsPlayEnded());
  // A command that refuses must not hold up the end: the layer still ends, with no run counted.
  command->enabled = false;
  Play(100ms);
  ASSERT_TRUE(Ends());
  EXPECT_TRUE(layer->IsPlaying());
  EXPECT_EQ(command->runs, 0);

  // Switching off and on after the end starts from zero and clears the ended state.
  const auto replay = [&] {
    layer->IsPlaying(false);
    layer->IsPlaying(true);
  };
  command->enabled = true;
  command->action = replay;
  layer->DurationSeconds(1);
  replay();
  EXPECT_FALSE(layer->IsPlayEnded());
  Play(1s);
  // Waits for the run and not for the end, because the command's action replays at once and
  // thereby clears the ended state.
  ASSERT_TRUE(WaitUntil([&] { return command->runs == 1; }));
  Play(250ms);
  EXPECT_EQ(layer->CurrentSeconds(), 0.25);
  EXPECT_FALSE(layer->IsPlayEnded());
}

TEST_F(TimedLayer, SeeksWhilePausedOrThroughIsSeeking) {
  layer->CurrentSeconds(2);
  layer->IsPlaying(true);
  WaitForDelay();
  // Written while the clock runs, this does not move it: after the restart, one second leads to 2
  // + 1 = 3 and not to 1.5.
  layer->CurrentSeconds(0.5);
  layer->IsPlaying(false);
  layer->IsPlaying(true);
  Play(1s);
  EXPECT_EQ(layer->CurrentSeconds(), 3);

  // A report that is still queued when the layer pauses changes nothing.
  WaitForDelay();
  // Once the clock sleeps again, its report has been left in the queue. The bare yield loop
  // handles no events, so the report is still there when the layer pauses.
  time.Advance(1s);
  while (time.Sleepers() == 0) std::this_thread::yield();
  layer->IsPlaying(false);
  panel->Dispatcher().ProcessEvents();
  EXPECT_EQ(layer->CurrentSeconds(), 3);

  layer->IsPlaying(true);
  Play(2s);
  ASSERT_TRUE(Ends());
  layer->CurrentSeconds(1);
  // Seeking makes the position of 1 count although the layer had ended at 3 + 2 = 5, so the
  // restart runs on to 1.5 instead of beginning at zero.
  layer->IsSeeking(true);
  EXPECT_FALSE(layer->IsPlayEnded());
  layer->IsPlaying(false);
  layer->IsPlaying(true);
  Play(500ms);
  EXPECT_EQ(layer->CurrentSeconds(), 1.5);
}

// Such a time would reach the clock, which would then report it on every tick and never end.
TEST_F(TimedLayer, RefusesTimesThatAreNoneAndKeepsItsOwn) {
  const auto expectRefused = [&] {
    const double position = layer->CurrentSeconds();
    // 1e300 is finite, so a test for infinity and NaN alone would let it through.
    for (const double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
      EXPECT_RAISES(E_INVALIDARG, layer->CurrentSeconds(seconds));
      EXPECT_RAISES(E_INVALIDARG, layer->DurationSeconds(seconds));
    }
    EXPECT_RAISES(E_INVALIDARG, layer->DurationSeconds(-1));
    EXPECT_EQ(layer->CurrentSeconds(), position);
    // Callers must have set a duration of 1 beforehand.
    EXPECT_EQ(layer->DurationSeconds(), 1);
  };
  layer->DurationSeconds(1);
  layer->CurrentSeconds(0.25);
  expectRefused();
  layer->IsSeeking(true);
  layer->IsPlaying(true);
  // The refused values leave the running clock alone: 0.25 + 0.25 + 0.5 reaches the end at exactly
  // 1.
  Play(250ms);
  expectRefused();
  Play(500ms);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(layer->CurrentSeconds(), 1);
}

// The last report of a clock that ends just below the largest time lies past it: the property
// would refuse it out of the host's dispatcher.
TEST_F(TimedLayer, AReportPastTheLargestTimeIsLeftOut) {
  constexpr double Start = 922337203685.4;
  layer->DurationSeconds(Start + 0.05);
  layer->CurrentSeconds(Start);
  layer->IsPlaying(true);
  WaitForDelay();
  // The time moves 0.1 s although the layer ends after 0.05 s. Play cannot be used here, since it
  // waits for a change of position that must not come.
  time.Advance(100ms);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(layer->CurrentSeconds(), Start);
}

TEST_F(TimedLayer, AnObserverOfTheEndMayChangeTheTableAndPause) {
  // Starting clears this flag, so the observer runs in the middle of the start. Its pause has to
  // win: no clock may be left sleeping afterwards.
  layer->IsPlayEnded(true);
  const auto observer = layer->Observe(DXPlayer::IsPlayEndedProperty(), [&](const auto&) {
    panel->RemoveLayer(id);
    layer->IsPlaying(false);
  });
  layer->IsPlaying(true);
  EXPECT_EQ(panel->LayerCount(), 0U);
  EXPECT_FALSE(layer->IsPlaying());
  EXPECT_EQ(time.Sleepers(), 0U);
}

// A track whose file claims a rate that no device plays is refused when it is set, and one that
// can be played sounds from anywhere in it, however long its claimed blocks are.
TEST_F(TimedLayer, ATrackIsRefusedOrPlayedAtLittleCostWhateverRateItsFileClaims) {
  const SoundServer server;
  const TempFolder folder;
  layer->DurationSeconds(1e6);
  for (const SoundClaim& claim : SoundClaims()) {
    SCOPED_TRACE(claim.name);
    const auto stream = OpenFileStream(claim.Make(folder));
    // Measured from after the file is opened, so the growth is that of setting and playing the
    // track.
    const PeakMemory memory;
    try {
      layer->SetAudioSource(stream, 0);
      EXPECT_FALSE(claim.IsRefused());
      // Listens before the layer starts, so that no sound is missed.
      const SoundRecorder recorder;
      layer->CurrentSeconds(claim.Seconds() * 0.6);
      layer->IsPlaying(true);
      EXPECT_TRUE(RunUntil([&] { return recorder.LatestPeak() > 0.05; }));
      layer->IsPlaying(false);
    } catch (const Exception& failure) {
      EXPECT_TRUE(claim.IsRefused()) << failure.what();
      EXPECT_EQ(failure.HResult(), MF_E_INVALIDMEDIATYPE);
      EXPECT_THAT(failure.what(), ::testing::HasSubstr(claim.refusal));
    }
    EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(100));
  }
}

TEST_F(TimedLayer, ItsTrackBeginsAtItsOffsetHasNoGapsAndOutlastsTheClock) {
  const SoundServer server;
  std::optional<SoundRecorder> recorder(std::in_place);
  // A deep buffer in the server rides out most stalls of a busy machine.
  setenv("PULSE_LATENCY_MSEC", "200", 1);
  // The setting belongs to the whole process and would otherwise reach later tests.
  const ScopeExit restore([] { unsetenv("PULSE_LATENCY_MSEC"); });
  const CountingTrack track(1.5);
  layer->SetAudioSource(track.Stream(), 0.25);
  // A refused stream leaves the earlier track in place, which is the one heard in the first take.
  EXPECT_RAISES(MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
                layer->SetAudioSource(std::make_shared<InMemoryRandomAccessStream>(), 0));
  // Neither setting is taken back, yet the track must be heard below.
  layer->IsMuted(true);
  layer->Volume(0.1);
  // At 0.125 s the track's offset of 0.25 s is not reached, so no stream is open. The next step
  // leads to 0.375 s, past the end of the clock, and the track comes in 0.375 - 0.25 = 0.125 s
  // after its beginning.
  layer->DurationSeconds(0.3);
  layer->IsPlaying(true);
  Play(125ms);
  Step();
  EXPECT_EQ(server.StreamCount(), 0);

  Play(250ms);
  ASSERT_TRUE(Ends());
  display->RunFreely();
  // Every take must hold the whole track. A longer stall leaves a gap in one take, while a queue
  // that is fed badly leaves gaps in all of them.
  for (int take = 1;; ++take) {
    ASSERT_TRUE(WaitUntil([&] { return track.EndsIn(recorder->Samples()); }));
    ASSERT_TRUE(track.IsHeardFrom(0.125, recorder->Samples()));
    if (CountGaps(recorder->Samples()) == 0) break;
    ASSERT_LT(take, 10) << "every take had gaps";
    // The new recorder must listen before the track is set again, which makes it sound at once
    // from the same place.
    recorder.emplace();
    layer->SetAudioSource(track.Stream(), 0.25);
  }
}

class SoundingLayer : public TimedLayer {
 protected:
  SoundingLayer() {
    layer->SetAudioSource(track.Stream(), 0);
    layer->IsPlaying(true);
    // Not an ASSERT, which returns from its function and cannot be used in a constructor.
    EXPECT_TRUE(Sounds());
  }

  // Before the server goes, or the render thread would look for another.
  ~SoundingLayer() override {
    // The base class pauses too, but its destructor runs only after the server, a member of this
    // class, is gone.
    if (layer) layer->IsPlaying(false);
  }

  bool Sounds() {
    // A new recorder for each call keeps earlier sound from counting.
    const SoundRecorder recorder;
    return RunUntil([&] { return recorder.LatestPeak() > 0; });
  }
  bool LetsGoOfTheDevice() {
    return RunUntil([&] { return server.StreamCount() == 0; });
  }

  SoundServer server;
  const CountingTrack track{5};
};

TEST_F(SoundingLayer, FallsSilentWhenPausedOrCleared) {
  layer->IsPlaying(false);
  EXPECT_TRUE(LetsGoOfTheDevice());
  layer->IsPlaying(true);
  EXPECT_TRUE(Sounds());
  layer->ClearAudioSource();
  EXPECT_TRUE(LetsGoOfTheDevice());
}

TEST_F(SoundingLayer, KeepsDrawingWithoutAServerAndSoundsAgainWithANewOne) {
  server.Kill();
  {
    // Two failed attempts to open the device show that the layer keeps trying. The fault ends with
    // this block, before the server returns.
    const platform::testing::Fault retries(Call::OpenAudioDevice, E_FAIL, 2);
    ASSERT_TRUE(RunUntil([&] { return retries.Remaining() == 0; }));
  }
  layer->Color(Brush(Red));
  Step();
  EXPECT_EQ(Shown().At(100, 50), Red);
  server.Start();
  EXPECT_TRUE(Sounds());
}

TEST_F(SoundingLayer, MayBeCollapsedAndDropped) {
  panel->Visibility(Visibility::Collapsed);
  // The clock goes on while the panel is collapsed, or this would wait in vain.
  Play(100ms);
  panel->Visibility(Visibility::Visible);
  EXPECT_TRUE(Sounds());

  WaitForDelay();
  time.Advance(100ms);
  panel->RemoveLayer(id);
  // With the test's own reference gone, the layer expires only if neither the panel nor its clock
  // holds on to it.
  const std::weak_ptr dropped = std::exchange(layer, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return dropped.expired(); }));
  EXPECT_TRUE(LetsGoOfTheDevice());
  time.Advance(5s);
}

using ColorLayer = PanelFixture;

TEST_F(ColorLayer, FillsItsFitUnderTheViewAndFollowsItsBrush) {
  const auto layer = DXColorLayer::CreateInstance(transit, {3, 3});
  panel->AddLayer(layer);
  EXPECT_EQ(layer->GetContentBounds(), Rect{});
  Load();
  // A square fitted into 200 by 100 is 100 wide and begins at (200 - 100) / 2 = 50.
  EXPECT_EQ(layer->GetContentBounds(), (Rect{50, 0, 100, 100}));
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});

  layer->Color(Brush(Red));
  Step();
  EXPECT_EQ(Shown().BoundsOfContent(), (Rect{50, 0, 100, 100}));

  // A brush that is changed in place is not noticed by the next redraw, which is still red. The
  // new colour shows after the panel was collapsed and made visible again.
  layer->Color()->Color(Blue);
  panel->SetTransform(0.5, 0.5, 0, 0);
  Step();
  EXPECT_EQ(Shown().CountPixels(Red), 50 * 50);
  panel->Visibility(Visibility::Collapsed);
  panel->Visibility(Visibility::Visible);
  Step();
  EXPECT_EQ(Shown().CountPixels(Blue), 50 * 50);

  const platform::testing::Fault fault(Call::CreateBrush, E_OUTOFMEMORY);
  EXPECT_RAISES(E_OUTOFMEMORY, layer->Color(Brush(Green)));
  EXPECT_TRUE(layer->Update({}));  // Without its brush it draws nothing, and holds nothing back.
  layer->Color(nullptr);
  EXPECT_TRUE(layer->Update({}));
}

TEST_F(ColorLayer, IsBuiltAndCopiedOnOtherThreadsWithoutItsPlaybackState) {
  const auto renderer = DXImageRenderer::CreateInstance(20, 10);
  const auto offscreen = renderer->GetResourceTransit();
  const auto layer = DXColorLayer::CreateInstance(offscreen, {1, 1});
  layer->Color(Brush(Red));
  layer->CurrentSeconds(2);
  layer->Color()->Color(Green);
  RunAsync([&] {
    const Guid id = renderer->AddLayer(layer);
    // A square in a picture of 20 by 10 covers 10 * 10 pixels. The colour changed in place before
    // the layer was added is already the one drawn.
    EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 100);
    const auto copy = Query<DXColorLayer>(layer->CreateLayer(offscreen), "not a colour layer");
    EXPECT_EQ(copy->CurrentSeconds(), 0);
    renderer->ReplaceLayer(id, copy);
    EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 100);
  })->Get();
}

using ImageLayer = PanelFixture;

// Red on the left and transparent on the right.
std::shared_ptr<FailingStream> HalfRed(const std::string& halfSize) {
  // The size is that of one half: 2500x250 gives an image of 5000 by 250.
  const std::string png = Shell("convert -size " + halfSize + " xc:red xc:none +append png:-");
  return std::make_shared<FailingStream>(std::vector<std::uint8_t>(png.begin(), png.end()));
}

TEST_F(ImageLayer, DrawsOverItsBackgroundWithinTheDeviceLimitAndSoDoesItsCopy) {
  const auto source = DXImageSource::CreateFromStreamAsync(HalfRed("2500x250"))->Get();
  const auto layer = DXImageLayer::CreateInstance(transit, source, Blue);
  panel->VideoSupporting(true);
  panel->AddLayer(layer);
  Load();
  // The width is cut from 5000 to 4096 and the height follows: 250 * 4096 / 5000 = 204.8, rounded
  // to 205.
  EXPECT_EQ(layer->GetSize(), (Size{4096, 205}));

  const auto renderer = DXImageRenderer::CreateInstance(200, 100);
  renderer->AddLayer(layer->CreateLayer(renderer->GetResourceTransit()));
  for (const Picture& picture : {Shown(), Picture::Of(*renderer)}) {
    // At a width of 200 the image is about 10 high, centred at 45. The halves meet at x = 100, and
    // the background shows through the transparent one.
    EXPECT_EQ(picture.BoundsOfContent(Transparent, 8), (Rect{0, 45, 200, 10}));
    EXPECT_EQ(picture.At(98, 50), Red);
    EXPECT_EQ(picture.At(102, 50), Blue);
  }
  EXPECT_RAISES(E_INVALIDARG, DXImageLayer::CreateInstance(transit, nullptr, Blue));
}

TEST_F(ImageLayer, DrawsNothingAfterItsStreamFailedAndDrawsWithoutAFailedBackground) {
  const auto stream = HalfRed("10x10");
  const auto layer = DXImageLayer::CreateInstance(
      transit, DXImageSource::CreateFromStreamAsync(stream)->Get(), Blue);
  panel->AddLayer(layer);
  Load();
  // Creating the device resources reads the stream again, so the failure comes out there and the
  // picture from before must not stay.
  stream->firstFailingRead = 0;
  EXPECT_RAISES(FailingStream::ReadError, layer->CreateDeviceResources());
  Step();
  EXPECT_FALSE(Shown().CountPixels(Red));

  stream->firstFailingRead = FailingStream::Never;
  // Now the image loads and only the background's brush fails. The call still raises, but the red
  // half is drawn and the other stays transparent.
  const platform::testing::Fault fault(Call::CreateBrush, E_OUTOFMEMORY);
  EXPECT_RAISES(E_OUTOFMEMORY, layer->CreateDeviceResources());
  Step();
  EXPECT_EQ(Shown().At(50, 50), Red);
  EXPECT_EQ(Shown().At(150, 50), Transparent);
}

}  // namespace
}  // namespace VemraDX::test
