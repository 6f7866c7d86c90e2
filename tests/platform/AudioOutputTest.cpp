/*
 * Plays constant sample levels through a source voice into a test sound server and counts what a
 * recorder hears. As each buffer has its own level, the number of samples at that level tells
 * whether the buffer was played, scaled or dropped. Playback runs on its own clock, so results are
 * awaited and not read at once. The death tests use child processes to check standard error and
 * the exit of the process.
 */
#include <algorithm>
#include <cstring>

#include "support/Expect.h"
#include "support/SoundServer.h"
#include "vemra/platform/audio/IXAudio2SourceVoice.h"

namespace VemraDX::test {
namespace {

constexpr WAVEFORMATEX Mono = ToWaveFormat({1, 16, SoundServer::Rate});

std::vector<std::uint8_t> Level(std::int16_t level, std::size_t frames) {
  const std::vector<std::int16_t> samples(frames, level);
  std::vector<std::uint8_t> pcm(frames * sizeof level);
  std::memcpy(pcm.data(), samples.data(), pcm.size());
  return pcm;
}

TEST(SourceVoice, PausesFlushesScalesAndCountsWhatItPlays) {
  const SoundServer server;
  const SoundRecorder recorder;
  const auto heard = [&](int level) { return std::ranges::count(recorder.Samples(), level); };
  IXAudio2SourceVoice voice(Mono);
  voice.SubmitSourceBuffer(Level(7, 1000));
  voice.FlushSourceBuffers();
  voice.SubmitSourceBuffer(Level(-8000, 1001));
  voice.SubmitSourceBuffer(Level(8000, 3003));
  // A quarter of -8000 and 8000 is -2000 and 2000, the levels looked for below. The flushed buffer
  // of 1000 frames must not count: 1001 + 3003 = 4004.
  voice.SetVolume(0.25);
  voice.Start();
  ASSERT_TRUE(WaitUntil([&] { return heard(2000) == 3003 && voice.FramesPlayed() == 4004; }));
  EXPECT_EQ(heard(-2000), 1001);
  EXPECT_EQ(voice.BuffersQueued(), 0U);

  voice.Stop();
  voice.SubmitSourceBuffer(Level(400, 500));
  const double pausedAt = recorder.Seconds();
  // The recorder's time goes on while the voice is stopped, so 0.15 seconds of it give a wrongly
  // running voice the chance to play the 500 frames.
  ASSERT_TRUE(WaitUntil([&] { return recorder.Seconds() > pausedAt + 0.15; }));
  EXPECT_EQ(voice.FramesPlayed(), 4004U);
  voice.Start();
  ASSERT_TRUE(WaitUntil([&] { return heard(100) == 500 && voice.FramesPlayed() == 4504; }));
  voice.FlushSourceBuffers();
  // A flush sets the count of played frames back to 0, even with nothing left in the queue.
  EXPECT_EQ(voice.FramesPlayed(), 0U);

  // Three bytes are one and a half frames of 16-bit mono.
  EXPECT_RAISES(E_INVALIDARG, voice.SubmitSourceBuffer(std::vector<std::uint8_t>(3)));
  EXPECT_RAISES(AUDCLNT_E_UNSUPPORTED_FORMAT, IXAudio2SourceVoice(ToWaveFormat({9, 16, 8000})));
}

// In a process of its own, to see that ALSA prints nothing about a card that is not there.
TEST(SourceVoiceDeathTest, FailsSilentlyWithoutADevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "no-such-card", 1);
    EXPECT_RAISES(AUDCLNT_E_ENDPOINT_CREATE_FAILED, IXAudio2SourceVoice{Mono});
    std::exit(::testing::Test::HasFailure());
  };
  // The pattern matches only an empty standard error.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "^$");
}

TEST(SourceVoiceDeathTest, TheProcessMayExitWhileItPlays) {
  // The child inherits the server's address. Its own run of this test must not start another.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::optional<SoundServer> server;
  if (!getenv("VEMRA_SERVER_RUNS")) server.emplace();
  setenv("VEMRA_SERVER_RUNS", "1", 1);
  const auto run = [] {
    // Being static, the voice is destroyed during exit, while most of its 480,000 frames are still
    // queued.
    static IXAudio2SourceVoice voice(Mono);
    voice.SubmitSourceBuffer(Level(1000, 480'000));
    voice.Start();
    std::exit(!WaitUntil([] { return voice.FramesPlayed() > 0; }));
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "^$");
  unsetenv("VEMRA_SERVER_RUNS");
}

}  // namespace
}  // namespace VemraDX::test
