/*
 * Runs every file of ClaimFiles through MediaReader and through a DXVideoLayer on a panel.
 * Pictures carry their frame number, which tells real content from anything a decoder makes up.
 * Real files must be read or shown in full, while the others may be refused or read, but only
 * within a limit of memory and, for the reader, of time.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <iostream>

#include "support/Expect.h"
#include "support/MediaClaims.h"
#include "support/MediaFixtures.h"
#include "support/PeakMemory.h"
#include "support/SoundServer.h"
#include "support/TestPanel.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/media/MediaTypes.h"
#include "vemra/playback/DXVideoLayer.h"
#include "vemra/playback/MediaReader.h"

namespace VemraDX::test {
namespace {

using Clock = std::chrono::steady_clock;

class MediaClaimsTest : public ::testing::TestWithParam<ClaimFile> {
 protected:
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
};

// Every way of reading: each frame in turn, one at a time, and the last one.
TEST_P(MediaClaimsTest, AReaderRefusesWhatTheDataCannotBackOrReadsItAtItsCost) {
  const ClaimFile& file = GetParam();
  const std::string path = file.make(folder);
  // Taken after the file is made, so that only opening and reading count towards the growth.
  const PeakMemory memory;
  const auto started = Clock::now();
  int frames = 0;
  // Keeps this word unless an exception replaces it, which is how the end of the test knows that a
  // real file was not refused.
  std::string refusal = "read";
  try {
    const auto media = MediaReader::CreateInstance(
        OpenFileStream(path), MediaStreamFlags::Video | MediaStreamFlags::Audio);
    EXPECT_GE(media->DurationSeconds(), 0);
    const auto video = media->CreateVideoStreamReader();
    while (const auto frame = video->ReadFrame()) {
      // Compared for every frame, because the size must hold for the whole stream and not just for
      // its first picture.
      ASSERT_EQ((SizeU{frame->Width(), frame->Height()}), (SizeU{video->Width(), video->Height()}));
      // A picture that the decoder made up shows no number.
      ASSERT_EQ(FrameNumber(*frame->Sample().Pixels()), file.first + frames) << "frame " << frames;
      ++frames;
    }
    if (file.IsReal()) {
      EXPECT_EQ((SizeU{video->Width(), video->Height()}), file.size);
    }
    // The loop has left the reader at its end, so both calls must find their own way back. They
    // give null exactly when the loop found no frame.
    const auto at = video->ReadFrameAtSeconds(0.1);
    const auto last = video->ReadLastFrame();
    EXPECT_EQ(at == nullptr, frames == 0);
    EXPECT_EQ(last == nullptr, frames == 0);
    if (last) {
      // Numbers start at the first one of the file: with first 5 and 3 frames the last picture
      // shows 7.
      EXPECT_EQ(FrameNumber(*last->Sample().Pixels()), file.first + frames - 1);
    }
  } catch (const Exception& failure) {
    refusal = failure.what();
    // What the file claims, or that it has no video.
    EXPECT_THAT(failure.HResult(),
                ::testing::AnyOf(MF_E_UNSUPPORTED_BYTESTREAM_TYPE, MF_E_INVALIDMEDIATYPE,
                                 MF_E_INVALIDSTREAMNUMBER));
  }
  const std::chrono::duration<double> took = Clock::now() - started;
  std::cout << file.name << ": " << refusal << ", " << frames << " frames, +"
            << memory.GrowthMegabytes() << " MB, " << took.count() << " s\n";
  if (file.IsReal()) {
    EXPECT_EQ(refusal, "read");
    // The expected count is read only for real files; the others need not have one.
    EXPECT_EQ(frames, *file.frames);
  } else {
    EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(ClaimMegabytes));
    EXPECT_LT(took.count(), HangSeconds);
  }
}

// Base classes are built in order, so the setup exists before the panel, and the sound device is
// already taken away when the body calls Load.
class VideoLayerClaimsTest : public MediaClaimsTest, public TestPanel {
 protected:
  VideoLayerClaimsTest() : TestPanel({160, 96}) { Load(); }

  const NoSoundDevice noSound;
};

// The engine tells the layer nothing of a file that it refuses, so the layer is watched for a
// while.
TEST_P(VideoLayerClaimsTest, ALayerShowsOnlyPicturesThatTheFileHolds) {
  const ClaimFile& file = GetParam();
  const std::string path = file.make(folder);
  // The panel without the layer, to compare with later.
  const Picture blank = Shown();
  const PeakMemory memory;
  const auto layer =
      DXVideoLayer::CreateInstance(transit, OpenFileStream(path), L"video", {160, 96});
  panel->AddLayer(layer);
  layer->IsPlaying(true);
  const auto started = Clock::now();
  const auto showsVideo = [&] { return FrameNumber(Shown()) >= 0; };
  // A real file has to show video before the wait gives up. Any other file ends the wait after 2
  // seconds, since there is no event to wait for.
  ASSERT_TRUE(
      RunUntil([&] { return showsVideo() || (!file.IsReal() && Clock::now() - started > 2s); }));
  // A picture that the decoder made up shows no number.
  const bool showsNothing = LooksLike(Shown(), blank);
  // Fails for the third outcome: a panel that has changed but shows no frame number.
  EXPECT_TRUE(showsVideo() || showsNothing);
  if (file.IsReal()) {
    EXPECT_TRUE(showsVideo());
  } else {
    EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(ClaimMegabytes));
  }
  std::cout << file.name << ": "
            << (showsVideo()   ? "video"
                : showsNothing ? "nothing"
                               : "made up")
            << ", +" << memory.GrowthMegabytes() << " MB\n";
  layer->IsPlaying(false);
}

// The names become part of the test names, so GoogleTest needs them to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Files, VideoLayerClaimsTest, ::testing::ValuesIn(ClaimFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// The base fixture needs its own instantiation, as the one above covers only the tests of the
// derived fixture.
INSTANTIATE_TEST_SUITE_P(Files, MediaClaimsTest, ::testing::ValuesIn(ClaimFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VemraDX::test
