#include "vemra/playback/DXVideoLayer.h"

#include "support/MediaFixtures.h"
#include "support/SoundServer.h"
#include "support/TestPanel.h"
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

  std::shared_ptr<DXVideoLayer> Open(const std::string& path) {
    layer = DXVideoLayer::CreateInstance(transit, OpenFileStream(path), L"video", {160, 96});
    layer->PlayEndedCommand(command);
    return layer;
  }

  void AddLayer() { panel->AddLayer(layer); }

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
  const std::string video = MakeVideo(folder / "video.mp4");
  const std::shared_ptr<CountingCommand> command = std::make_shared<CountingCommand>();
  std::shared_ptr<DXVideoLayer> layer;
};

TEST_F(VideoLayerTest, ShowsTheInPointAndTheExactFrameOfEachSeekWhilePaused) {
  Open(video)->InSeconds(0.5);
  AddLayer();
  ASSERT_TRUE(Shows(15));
  EXPECT_EQ(layer->DurationSeconds(), 2);
  EXPECT_FALSE(layer->HasAudio());

  // Forwards across a key frame, back within its group and back across it, onto B-frames.
  for (const auto& [seconds, frame] :
       {std::pair{1.0, 30}, {1.9, 57}, {1.45, 43}, {0.1, 3}, {0.0, 0}, {1.99, 59}, {5.0, 59}}) {
    layer->CurrentSeconds(seconds);
    EXPECT_TRUE(Shows(frame)) << seconds << " s shows " << ShownFrame();
  }
}

TEST_F(VideoLayerTest, PlaysOnTheSteadyClockWithoutASoundDevice) {
  Open(video)->IsPlaying(true);
  AddLayer();
  ASSERT_TRUE(Shows(0));
  EXPECT_TRUE(PlayUntil([&] { return ShownFrame() == 30; }));
  EXPECT_TRUE(PlayUntil([&] { return layer->CurrentSeconds() >= 1.0; }));
  ASSERT_TRUE(Ends());
  EXPECT_EQ(ShownFrame(), 59);
  EXPECT_EQ(layer->CurrentSeconds(), 2);
  EXPECT_TRUE(layer->IsPlaying());
  EXPECT_EQ(command->runs, 1);
}

}  // namespace
}  // namespace VemraDX::test
