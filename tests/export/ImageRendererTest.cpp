/*
 * Checks a small offscreen renderer from outside, through the pixels it gives back, the files and
 * buffers it fills and the calls its layers receive. A recording layer writes its calls into a
 * shared log and raises from whichever operation `failing` names. A test that looks at calls
 * therefore empties the log with Take just before the step it wants to see. Where layers overlap,
 * the one added last decides the pixel.
 */
#include <algorithm>
#include <cmath>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "support/RecordingLayer.h"
#include "vemra/export/DXImageContainerFormats.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXTrajectoryPointerPlayer.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/base/StorageFile.h"

namespace VemraDX::test {
namespace {

// The members are built in the order declared: transit comes from renderer, and layer needs both
// transit and log. No layer is added here, so a test starts with an empty renderer and adds
// `layer` itself.
class ImageRenderer : public ::testing::Test {
 protected:
  // Covers the top `rows` of the picture.
  Guid AddBand(Color color, float rows) {
    return renderer->AddLayer(
        DXInstantColorLayer::CreateInstance(transit, color, {32, rows}, {0, 0, 32, 32}));
  }

  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(32, 32);
  const std::shared_ptr<DXResourceTransit> transit = renderer->GetResourceTransit();
  const std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  const std::shared_ptr<RecordingLayer> layer =
      std::make_shared<RecordingLayer>(transit, Green, "a", log);
};

TEST_F(ImageRenderer, SavedFilesHaveTheRightPixels) {
  // The lower half keeps the translucent colour, whose numbers are alpha, red, green and blue; the
  // opaque band hides it in rows 0 to 15. So (5, 5) tests an opaque pixel and (5, 25) a
  // translucent one.
  AddBand({128, 200, 100, 50}, 32);
  AddBand(Blue, 16);
  const TempFolder folder;
  const std::tuple<Guid, std::string, std::uint8_t> cases[] = {
      {DXImageContainerFormats::Bmp(), "bmp", 255},
      {DXImageContainerFormats::Jpeg(), "jpeg", 255},
      {DXImageContainerFormats::Png(), "png", 128},
      {GUID_ContainerFormatTiff, "tiff", 128}};
  for (const auto& [container, format, alpha] : cases) {
    renderer->SaveAsync(container, OpenFileStream(folder / "saved", FileAccessMode::Create))->Get();
    const std::string file = format + ":" + folder / "saved";
    // Colours must be stored straight, not multiplied by alpha: a red of 200 at alpha 128 would
    // otherwise come back as about 100, far outside the tolerance of 3 that leaves room for lossy
    // JPEG.
    const Picture straight = Picture::Read(file, "-alpha opaque");
    EXPECT_TRUE(IsNear(straight.At(5, 5), Blue, 3)) << format;
    EXPECT_TRUE(IsNear(straight.At(5, 25), {255, 200, 100, 50}, 3)) << format;
    EXPECT_EQ(Picture::Read(file).At(5, 25).A, alpha) << format;
  }
}

TEST_F(ImageRenderer, SavingAppendsAtThePositionOrFailsWithTheReason) {
  const auto stream = std::make_shared<FailingStream>();
  EXPECT_RAISES(WINCODEC_ERR_COMPONENTNOTFOUND, renderer->Save(NewGuid(), stream));
  EXPECT_RAISES(E_INVALIDARG, renderer->SaveAsPng(nullptr));
  renderer->AddLayer(layer);
  layer->ready = false;
  EXPECT_RAISES(E_FAIL, renderer->SaveAsPng(stream));
  // Neither the unknown container nor the layer that is not ready may leave a partial file: both
  // are found before the first write.
  EXPECT_EQ(stream->writes, 0);

  layer->ready = true;
  // Starting at 3 tells writing at the position apart from writing at 0: the B of the bitmap
  // signature has to land at byte 3.
  stream->Seek(3);
  renderer->SaveAsBmp(stream);
  EXPECT_EQ(stream->content.Bytes().at(3), 'B');
  EXPECT_EQ(stream->Position(), stream->Size());
  stream->firstFailingWrite = 0;
  EXPECT_RAISES(FailingStream::WriteError, renderer->SaveAsJpegAsync(stream)->Get());
}

TEST_F(ImageRenderer, DrawsOnlyAfterAChangeOrAFailedDraw) {
  const auto other = std::make_shared<RecordingLayer>(transit, Blue, "b", log);
  renderer->AddLayer(layer);
  const Guid top = renderer->AddLayer(other);
  EXPECT_EQ(renderer->IndexOfLayer(top), 1);
  renderer->Render(0);
  log->Take();
  renderer->Render(2.5);
  EXPECT_EQ(log->Take(), "a.IsDirty b.IsDirty");
  EXPECT_EQ(other->lastSeconds, 2.5);

  layer->dirty = true;
  other->failing = RecordingLayer::Paint;
  // The failed draw must not count as done. Nothing here marks a layer as changed again, yet the
  // next render has to paint b, whose blue lies on top.
  EXPECT_RAISES(E_FAIL, renderer->Render(0));
  other->failing = RecordingLayer::None;
  EXPECT_EQ(Picture::Of(*renderer).At(0, 0), Blue);

  log->Take();
  renderer->ClearLayers();
  EXPECT_EQ(log->Take(), "a.Release b.Release");
  EXPECT_EQ(renderer->IndexOfLayer(top), -1);
  EXPECT_EQ(Picture::Of(*renderer).At(0, 0), Transparent);
}

// A layer that goes by the time would take such a one as its clock: a pointer replay would let its
// waiting points out at it, and they would never be drawn.
TEST_F(ImageRenderer, RefusesATimeThatIsNotFiniteBeforeAnyLayerHearsOfIt) {
  const auto replay = DXTrajectoryPointerPlayer::CreateInstance(transit, 1);
  renderer->AddLayer(layer);
  renderer->AddLayer(replay);
  replay->AddPoint({L"a", DXTrajectoryPointKind::Spot, 16, 16, 0, 100, Red, 5, 0});
  renderer->Render(0);
  log->Take();
  for (const double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    EXPECT_RAISES(E_INVALIDARG, renderer->Render(seconds));
  }
  EXPECT_EQ(log->Take(), "");
  EXPECT_EQ(layer->lastSeconds, 0);
  // The point appears at second 1, not at 0.99, so the refused times did not move the replay's
  // clock.
  EXPECT_EQ(Picture::Of(*renderer, 0.99).At(16, 16), Green);
  EXPECT_EQ(Picture::Of(*renderer, 1).At(16, 16), Red);
}

TEST_F(ImageRenderer, ClearingRemovesEveryLayerThoughOneFailsToRelease) {
  renderer->AddLayer(layer);
  const auto failing = std::make_shared<RecordingLayer>(transit, Blue, "b", log);
  renderer->AddLayer(failing);
  renderer->AddLayer(std::make_shared<RecordingLayer>(transit, Red, "c", log));
  EXPECT_EQ(Picture::Of(*renderer).At(0, 0), Red);
  failing->failing = RecordingLayer::Release;
  failing->failure = E_ACCESSDENIED;
  log->Take();
  // The failure of b is raised only after c, which comes later in the order, has been released
  // too, and the list is empty by then.
  EXPECT_RAISES(E_ACCESSDENIED, renderer->ClearLayers());
  EXPECT_EQ(log->Take(), "a.Release b.Release c.Release");
  EXPECT_EQ(renderer->LayerCount(), 0U);
  EXPECT_EQ(Picture::Of(*renderer).At(0, 0), Transparent);
}

// Nobody hears of a layer that fails to leave a renderer as it goes. The reason must not stay
// behind for the next failure of that code, here one that begins as a bare code.
TEST_F(ImageRenderer, ALaterFailureCarriesItsOwnReason) {
  {
    const auto going = DXImageRenderer::CreateInstance(8, 8);
    const auto failing =
        std::make_shared<RecordingLayer>(going->GetResourceTransit(), Blue, "b", log);
    going->AddLayer(failing);
    failing->failing = RecordingLayer::Release;
    failing->failure = E_ACCESSDENIED;
  }
  // Uses the same code as the layer above, since only then could a reason left behind be taken for
  // this failure's own.
  const platform::testing::Fault fault(Call::CreateRenderTarget, E_ACCESSDENIED);
  try {
    renderer->Resize(5, 4);
    ADD_FAILURE() << "No failure";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.HResult(), E_ACCESSDENIED);
    EXPECT_EQ(std::string(failure.what()).find("told to fail"), std::string::npos)
        << failure.what();
  }
}

TEST_F(ImageRenderer, RecoversFromAFailedResizeAndFromDeviceLoss) {
  EXPECT_RAISES(E_INVALIDARG, DXImageRenderer::CreateInstance(0, 1));
  EXPECT_RAISES(E_OUTOFMEMORY, renderer->Resize(UINT32_MAX, UINT32_MAX));
  EXPECT_RAISES(E_INVALIDARG, renderer->Resize(0, 10));
  renderer->AddLayer(layer);
  // Adding a layer is accepted while the failed resizes have left nothing to draw on; rendering is
  // refused until a resize succeeds.
  EXPECT_RAISES(E_NOT_VALID_STATE, renderer->Render(0));
  renderer->Resize(3, 4);
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 12);

  log->Take();
  const platform::testing::Fault fault(Call::CreateRenderTarget, DXGI_ERROR_DEVICE_REMOVED, 2);
  renderer->Resize(5, 4);
  EXPECT_EQ(log->Take(), "a.Release a.Create");
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 20);
}

// A render tries again a layer that could not be made, so that a passing failure does not keep it
// out of every later picture. The host hears of a failure once, where it happened.
TEST_F(ImageRenderer, ARenderMakesAFailedLayerAgain) {
  AddBand(Blue, 16);
  layer->failing = RecordingLayer::Create;
  layer->failuresLeft = 1;
  EXPECT_RAISES(E_FAIL, renderer->AddLayer(layer));
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 32 * 32);

  layer->failing = RecordingLayer::Ensure;
  layer->failuresLeft = 1;
  EXPECT_RAISES(E_FAIL, renderer->Resize(4, 4));
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 16);

  const auto failing = std::make_shared<RecordingLayer>(transit, Red, "b", log);
  failing->failing = RecordingLayer::Create;
  failing->failure = E_ACCESSDENIED;
  // This layer fails at each try until `failing` is reset, but the two renders that follow do not
  // raise that again and show the green layer beneath.
  EXPECT_RAISES(E_ACCESSDENIED, renderer->AddLayer(failing));
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 16);
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 16);
  failing->failing = RecordingLayer::None;
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Red), 16);
}

// A layer that raises from a call of a render, every time, is left out of the picture. The first
// render that meets the failure raises it and gives nothing; later ones give the others' picture,
// and draw the layer again once it works.
TEST_F(ImageRenderer, ALayerThatRaisesInARenderIsLeftOutAndRaisedOnce) {
  // The part is a share of the target: the lower 16 of 32 rows. It leaves the blue band in view,
  // so the 32 x 16 pixels of each can be counted apart.
  layer->part = {0, 0.5F, 1, 0.5F};
  for (const auto operation :
       {RecordingLayer::Dirty, RecordingLayer::Prepare, RecordingLayer::Paint}) {
    SCOPED_TRACE(operation);
    renderer->ClearLayers();
    AddBand(Blue, 16);
    renderer->AddLayer(layer);
    layer->failing = operation;
    layer->failure = E_ACCESSDENIED;
    layer->dirty = true;
    EXPECT_RAISES(E_ACCESSDENIED, Picture::Of(*renderer));
    for (int render = 0; render < 2; ++render) {
      const Picture picture = Picture::Of(*renderer);
      EXPECT_EQ(picture.CountPixels(Blue), 32 * 16);
      EXPECT_EQ(picture.CountPixels(Transparent), 32 * 16);
    }
    layer->failing = RecordingLayer::None;
    EXPECT_EQ(Picture::Of(*renderer).CountPixels(Green), 32 * 16);
  }
}

TEST_F(ImageRenderer, CopiesRowsWithAnyStrideAndNeverPastTheBuffer) {
  AddBand(Blue, 1);
  const auto buffer = std::make_shared<IBuffer>(32 * 130);
  const auto bytes = buffer->Data();
  std::ranges::fill(bytes, 7);
  // A row takes 32 x 4 = 128 bytes, so 127 is too short. With 131 the last row would end at 31 x
  // 131 + 128 = 4189, past the 4160 bytes there are. For 1 << 27, 32 rows come to 2^32, which
  // wraps to 0 in 32 bits and would look as if it fitted.
  for (const std::uint32_t stride : {127U, 131U, 1U << 27, UINT32_MAX}) {
    EXPECT_RAISES(E_INVALIDARG, renderer->CopyPixelsToBuffer(buffer, stride, false));
  }
  EXPECT_EQ(std::ranges::count(bytes, 7), 32 * 130);
  EXPECT_EQ(buffer->Length(), 0U);

  renderer->CopyPixelsToBufferAsync(buffer, 130, true)->Get();
  EXPECT_EQ(buffer->Length(), 32U * 130);
  // With true the rows are stored bottom up: the blue top row comes last, at 31 x 130, and its
  // first byte is 255 because blue leads in each pixel. Byte 128 is padding between rows and keeps
  // its 7.
  EXPECT_EQ((std::array{bytes[0], bytes[128], bytes[31 * 130]}),
            (std::array<std::uint8_t, 3>{0, 7, 255}));
  renderer->CopyPixelsToBuffer(buffer, 128, false);
  EXPECT_EQ(buffer->Length(), 32U * 128);
  EXPECT_EQ((std::array{bytes[0], bytes[2], bytes[128]}), (std::array<std::uint8_t, 3>{255, 0, 0}));
}

}  // namespace
}  // namespace VemraDX::test
