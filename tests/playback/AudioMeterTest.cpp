/*
 * Plays a tone into a sound server of its own and checks that AudioMeter follows its level,
 * reports the loss of the device and can be started again. Two smaller tests make activation fail,
 * once by an injected fault and once with an object of the wrong interface.
 */
#include "vemra/playback/AudioMeter.h"

#include <cmath>

#include "support/Expect.h"
#include "support/MediaFixtures.h"
#include "support/SoundServer.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

TEST(AudioMeter, FollowsTheLevelOfTheCaptureDeviceAndStartsAgainAfterLosingIt) {
  SoundServer server;
  const TempFolder folder;
  const std::string tone = MakeSound(folder / "tone.wav", Tone{.seconds = 30}.Source());
  const auto meter = AudioMeter::CreateInstance();
  const auto expectToHearTheTone = [&] {
    {
      // The 30 second tone outlasts the wait, and the player is gone at the end of this block, so
      // the level must then fall to zero.
      const BackgroundProcess player("paplay " + tone);
      EXPECT_TRUE(WaitUntil([&] { return std::abs(meter->PeakValue() - 0.5) < 0.01; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return meter->PeakValue() == 0; }));
  };
  EXPECT_EQ(meter->PeakValue(), 0);
  // Two starts that overlap must both succeed.
  WhenAll({meter->StartAsync(), meter->StartAsync()});
  expectToHearTheTone();

  server.Kill();
  EXPECT_TRUE(WaitUntil(
      [&] { return ToHResult([&] { meter->PeakValue(); }) == AUDCLNT_E_DEVICE_INVALIDATED; }));
  EXPECT_RAISES(AUDCLNT_E_ENDPOINT_CREATE_FAILED, meter->StartAsync()->Get());

  server.Start();
  // The server may not answer at once, so the start is tried until it no longer fails.
  ASSERT_TRUE(WaitUntil([&] { return !Failed(ToHResult([&] { meter->StartAsync()->Get(); })); }));
  expectToHearTheTone();
}

TEST(AudioMeter, StopsAtTheFirstActivationThatFails) {
  const platform::testing::Fault fault(Call::ActivateAudioInterface, E_ACCESSDENIED, 2);
  EXPECT_RAISES(E_ACCESSDENIED, AudioMeter::CreateInstance()->StartAsync()->Get());
  // The fault was armed for two calls and one is left, so nothing was activated after the first
  // failure.
  EXPECT_EQ(fault.Remaining(), 1);
}

TEST(AudioInterfaceActivator, AnObjectWithoutTheInterfaceIsAFailure) {
  IActivateAudioInterfaceAsyncOperation activation;
  activation.Complete(std::make_shared<IAudioEndpointVolume>());
  AudioInterfaceActivator<IAudioMeterInformation> activator;
  EXPECT_RAISES(E_NOINTERFACE, activator.ActivateCompleted(activation));
}

}  // namespace
}  // namespace VemraDX::test
