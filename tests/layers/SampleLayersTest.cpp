/*
 * Draws placeholder and video sample layers through an off-screen DXImageRenderer and checks the
 * pixels, the errors and when a layer is dirty. Video frames come from a small generated file, are
 * decoded by a source reader and handed to the layer with SetSample; the next render shows them.
 */
#include "support/Expect.h"
#include "support/MediaFixtures.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXMediaSampleLayer.h"
#include "vemra/layers/DXPlaceholderLayer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/media/IMFSourceReader.h"

namespace VemraDX::test {
namespace {

TEST(PlaceholderLayer, APendingOneStopsEveryRenderUntilItIsReplaced) {
  const auto renderer = DXImageRenderer::CreateInstance(8, 8);
  const auto transit = renderer->GetResourceTransit();
  renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, Blue, {8, 8}, {0, 0, 8, 8}));
  // AddLayer returns the Guid by which ReplaceLayer later finds this layer.
  const Guid place = renderer->AddLayer(DXPlaceholderLayer::CreateInstance(true, L"later"));
  const auto stream = std::make_shared<InMemoryRandomAccessStream>();
  EXPECT_RAISES(E_FAIL, renderer->SaveAsPng(stream));
  // The refusal comes before a single byte is written.
  EXPECT_EQ(stream->Size(), 0u);
  renderer->ReplaceLayer(place, DXPlaceholderLayer::CreateInstance(false));
  // A placeholder that is not pending lets the render through and leaves the blue beneath it
  // visible.
  EXPECT_EQ(Picture::Of(*renderer).At(4, 4), Blue);

  EXPECT_EQ(DXPlaceholderLayer::CreateInstance(true, L"tag")->Tag(), L"tag");
  EXPECT_EQ(DXPlaceholderLayer::CreateInstance(true)->Tag(), L"");
}

class MediaSampleLayer : public ::testing::Test {
 protected:
  // Reads and drops `skip` frames first, so a skip of 3 returns the fourth, which is number 3
  // counted from zero. The video has 10 frames, so `skip` must stay below 10.
  std::shared_ptr<const VideoSample> FrameOfVideo(SizeU size, int skip = 0) {
    const auto reader = MFCreateSourceReaderFromByteStream(
        OpenFileStream(MakeVideo(folder / "video.mp4", {.frames = 10, .size = size})));
    reader->SelectVideo();
    for (int i = 0; i < skip; ++i) reader->ReadVideoSample();
    return reader->ReadVideoSample();
  }

  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(320, 240);
  // Needs the renderer's transit, so it must be declared after the renderer.
  const std::shared_ptr<DXMediaSampleLayer> layer =
      DXMediaSampleLayer::CreateInstance(renderer->GetResourceTransit());
};

TEST_F(MediaSampleLayer, DrawsNothingUntilItHasAFrame) {
  EXPECT_FALSE(layer->IsDirty(0));
  renderer->AddLayer(layer);
  EXPECT_FALSE(layer->IsDirty(0));
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Transparent), 320 * 240);
}

TEST_F(MediaSampleLayer, FitsTheLastFrameIntoTheTarget) {
  renderer->AddLayer(layer);
  // The smaller of 320 / 160 = 2 and 240 / 96 = 2.5 sets the scale, which keeps the proportions.
  layer->SetSample(*FrameOfVideo({160, 96}, 3), 160, 96);
  EXPECT_TRUE(layer->IsDirty(0));
  const Picture picture = Picture::Of(*renderer);
  // Rendering cleared the flag that SetSample had raised.
  EXPECT_FALSE(layer->IsDirty(0));
  // 160 x 96 becomes 320 x 192, between bands of 24 rows.
  EXPECT_EQ(picture.BoundsOfContent(), (Rect{0, 24, 320, 192}));
  EXPECT_EQ(FrameNumber(picture, {0, 24, 320, 192}), 3);
  // Video coding changes colours slightly, hence the tolerance.
  EXPECT_TRUE(IsNear(picture.At(20, 200), Red, 12));
  EXPECT_TRUE(IsNear(picture.At(300, 200), Blue, 12));
}

TEST_F(MediaSampleLayer, RefusesAFrameOfAnotherSizeAndIsLeftEmpty) {
  renderer->AddLayer(layer);
  const auto frame = FrameOfVideo({160, 96});
  layer->SetSample(*frame, 160, 96);
  EXPECT_RAISES(E_INVALIDARG, layer->SetSample(*frame, 96, 160));
  // The first frame was never rendered, so the layer would still be dirty had the refused call
  // kept it.
  EXPECT_FALSE(layer->IsDirty(0));
}

}  // namespace
}  // namespace VemraDX::test
