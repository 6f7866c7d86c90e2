/*
 * Plays generated tracks through AudioRenderer into a private sound server and compares what a
 * recorder hears with what the track holds. A renderer is opened on a stream with an offset,
 * started at a time, fed by repeated FillBuffers calls and stopped before it can start again. The
 * tests also break the server, the stream and the input, and check that an error is not taken for
 * the end of the track.
 */
#include "vemra/playback/AudioRenderer.h"

#include <cmath>

#include "support/CountingTrack.h"
#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/SoundServer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

class AudioRendererTest : public ::testing::Test {
 protected:
  AudioRendererTest() { DXSetup::GetInstance(); }

  static std::shared_ptr<AudioRenderer> Open(std::vector<std::uint8_t> bytes, double offset = 0) {
    return AudioRenderer::CreateInstance(
        std::make_shared<InMemoryRandomAccessStream>(std::move(bytes)), offset);
  }

  // FillBuffers answers true while there is more to come, and false at the end but also when
  // nothing was started, so callers start the renderer first. What it raises passes through to the
  // caller.
  static bool FillToEnd(AudioRenderer& renderer) {
    return WaitUntil([&] { return !renderer.FillBuffers(); });
  }

  static ::testing::AssertionResult PlaysFrom(double seconds, const CountingTrack& track,
                                              AudioRenderer& renderer,
                                              const SoundRecorder& recorder) {
    // The end of the track has to be in the recording before its beginning is judged, since sound
    // arrives there later than it is submitted.
    if (!FillToEnd(renderer) || !WaitUntil([&] { return track.EndsIn(recorder.Samples()); })) {
      return ::testing::AssertionFailure() << "the end was never heard";
    }
    return track.IsHeardFrom(seconds, recorder.Samples());
  }

  // A member of the fixture, so it outlives the renderers and recorders that are local to a test.
  SoundServer server;
  const TempFolder folder;
};

TEST_F(AudioRendererTest, StartsOnlyInsideTheTrack) {
  // One second of sound at offset 3 covers the times 3 to 4.
  const auto renderer = Open(CountingTrack(1).Bytes(), 3);
  EXPECT_FALSE(renderer->FillBuffers());
  EXPECT_FALSE(renderer->Start(2.9));
  EXPECT_FALSE(renderer->IsPlaying());
  EXPECT_EQ(server.StreamCount(), 0);

  // At the very end there is nothing to play and the answer is false, yet the renderer counts as
  // playing and must be stopped before another start. A time ahead of the track, like 2.9, leaves
  // it stopped.
  EXPECT_FALSE(renderer->Start(4));
  EXPECT_TRUE(renderer->IsPlaying());
  EXPECT_FALSE(renderer->FillBuffers());
  EXPECT_RAISES(E_FAIL, renderer->Start(3));

  renderer->Stop();
  EXPECT_TRUE(renderer->Start(3));
  renderer->Stop();
  EXPECT_FALSE(renderer->IsPlaying());
  EXPECT_FALSE(renderer->FillBuffers());
  EXPECT_TRUE(WaitUntil([&] { return server.StreamCount() == 0; }));
}

// Six channels of 32 bits make samples that need two buffers, and frames that do not divide one.
TEST_F(AudioRendererTest, PlaysEveryFrameOfSamplesLargerThanABufferAndForgetsTheRestOnStop) {
  const CountingTrack track(1, 6, 32);
  const auto renderer = Open(track.Bytes(), 3);
  ASSERT_TRUE(renderer->Start(3));
  {
    // Leaves a whole sample waiting, with nothing heard.
    const platform::testing::Fault fault(Call::SubmitSourceBuffer, E_OUTOFMEMORY);
    EXPECT_RAISES(E_OUTOFMEMORY, renderer->FillBuffers());
  }
  // Has to drop the waiting sample, which would otherwise be heard ahead of the sound from 3.5.
  renderer->Stop();

  const SoundRecorder recorder;
  ASSERT_TRUE(renderer->Start(3.5));
  // The offset is taken off: 3.5 - 3 is 0.5 seconds into the track.
  EXPECT_TRUE(PlaysFrom(0.5, track, *renderer, recorder));
  // Reaching the end does not stop the renderer; only Stop does.
  EXPECT_TRUE(renderer->IsPlaying());
}

TEST_F(AudioRendererTest, PlaysOtherFormatsAtTheirOwnLevel) {
  const struct {
    const char* name;
    Tone tone;
    const char* options;
  } cases[] = {{"u8.wav", {.seconds = 0.3, .rate = 8000, .channels = 1}, "-c:a pcm_u8"},
               {"s24.wav", {.seconds = 0.3, .rate = 96'000}, "-c:a pcm_s24le"},
               {"lossy.mp3", {.seconds = 0.3, .rate = 44'100}, ""},
               {"no-duration.mka", {.seconds = 0.3}, "-c:a flac -live 1"}};
  for (const auto& [name, tone, options] : cases) {
    SCOPED_TRACE(name);
    const SoundRecorder recorder;
    const auto renderer = Open(ReadFile(MakeSound(folder / name, tone.Source(), options)));
    ASSERT_TRUE(renderer->Start(0));
    ASSERT_TRUE(FillToEnd(*renderer));
    ASSERT_TRUE(WaitUntil([&] { return recorder.LatestPeak(99) > 0.4; }));
    // Waits until the tone has come and gone. The reading with 99 looks further back than the
    // plain one, so it still finds the peak after the silence has begun.
    ASSERT_TRUE(WaitUntil([&] { return recorder.LatestPeak() == 0; }));
    EXPECT_NEAR(recorder.LatestPeak(99), 0.5, 0.08);
    renderer->Stop();
    // The stream of this case must be gone before the recorder of the next one listens.
    ASSERT_TRUE(WaitUntil([&] { return server.StreamCount() == 0; }));
  }
}

TEST_F(AudioRendererTest, RaisesFromTheDeathOfTheServerUntilStoppedAndThenPlaysAgain) {
  const CountingTrack track(1);
  const auto renderer = Open(track.Bytes());
  ASSERT_TRUE(renderer->Start(0));
  ASSERT_TRUE(renderer->FillBuffers());
  server.Kill();
  // The loss is noticed some time after the kill, hence the wait; from then on every fill fails
  // until Stop.
  ASSERT_TRUE(WaitUntil([&] { return Failed(ToHResult([&] { renderer->FillBuffers(); })); }));
  EXPECT_RAISES(E_FAIL, renderer->FillBuffers());
  renderer->Stop();
  EXPECT_RAISES(AUDCLNT_E_ENDPOINT_CREATE_FAILED, renderer->Start(0));
  EXPECT_FALSE(renderer->IsPlaying());

  server.Start();
  const SoundRecorder recorder;
  ASSERT_TRUE(WaitUntil([&] {
    // A renderer that is already started refuses another start, so each try begins with a stop.
    renderer->Stop();
    return !Failed(ToHResult([&] { renderer->Start(0.75); }));
  }));
  EXPECT_TRUE(PlaysFrom(0.75, track, *renderer, recorder));
}

TEST_F(AudioRendererTest, RefusesBadInputAndPlaysWhatACutOffFileHas) {
  const CountingTrack track(1);
  EXPECT_RAISES(E_INVALIDARG, AudioRenderer::CreateInstance(nullptr, 0));
  EXPECT_RAISES(MF_E_UNSUPPORTED_BYTESTREAM_TYPE, Open(std::vector<std::uint8_t>(5000, 'x')));
  EXPECT_RAISES(E_NOINTERFACE, Open(ReadFile(MakeVideo(folder / "mute.mp4", {.frames = 2}))));
  // The last value is finite, so a check for NaN and infinity alone would let it through. The
  // offset and the start time are both tested.
  for (const double seconds : {std::nan(""), HUGE_VAL, -1e300}) {
    EXPECT_RAISES(E_INVALIDARG, Open(track.Bytes(), seconds));
    EXPECT_RAISES(E_INVALIDARG, Open(track.Bytes())->Start(seconds));
  }

  // The header still claims the full length while the data ends early. That counts as an ordinary
  // end, without an error.
  const auto cutOff = Open({track.Bytes().begin(), track.Bytes().begin() + 30'001});
  ASSERT_TRUE(cutOff->Start(0));
  EXPECT_TRUE(FillToEnd(*cutOff));
}

TEST_F(AudioRendererTest, AFailingStreamIsAnErrorAndNotTheEnd) {
  const auto stream = std::make_shared<FailingStream>(CountingTrack(5, 8, 32).Bytes());
  const auto renderer = AudioRenderer::CreateInstance(stream, 0);
  ASSERT_TRUE(renderer->Start(4));
  // Set after the start, so the failure falls into FillBuffers. The track is long, with eight
  // channels of 32 bits, so that there is still data to read by then.
  stream->firstFailingRead = 0;
  EXPECT_RAISES(FailingStream::ReadError, FillToEnd(*renderer));

  // Once the stream reads again, a stop and a start are enough; the renderer need not be made
  // anew.
  stream->firstFailingRead = FailingStream::Never;
  renderer->Stop();
  EXPECT_TRUE(renderer->Start(0));
  EXPECT_TRUE(renderer->FillBuffers());
}

}  // namespace
}  // namespace VemraDX::test
