#include "support/Programs.h"
#include "support/TestPanel.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXInstantImageLayer.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

// Four equal columns: red, green, blue and transparent.
std::shared_ptr<DXImageSource> Columns(int width, int height) {
  const std::string png =
      Shell("convert -size " + std::to_string(width / 4) + "x" + std::to_string(height) +
            " xc:red xc:lime xc:blue xc:none +append png:-");
  const auto stream = std::make_shared<InMemoryRandomAccessStream>(
      std::vector<std::uint8_t>(png.begin(), png.end()));
  return DXImageSource::CreateFromStreamAsync(stream)->Get();
}

TEST(InstantColorLayer, MapsItsViewportOntoTheFit) {
  const auto renderer = DXImageRenderer::CreateInstance(200, 100);
  const auto transit = renderer->GetResourceTransit();
  renderer->AddLayer(
      DXInstantColorLayer::CreateInstance(transit, Red, {20, 10}, {10, -10, 40, 40}));
  // An invisible colour is still a layer that is ready to draw.
  renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, {}, {20, 10}, {0, 0, 20, 10}));
  EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), (Rect{25, 25, 50, 25}));
}

TEST(InstantImageLayer, ShowsTheSameCropAtEveryScaleAndFromAScaledCopy) {
  const auto source = Columns(8000, 40);
  for (const bool limitedDevice : {false, true}) {
    TestPanel host({200, 2}, limitedDevice ? 1.5F : 2);
    host.panel->VideoSupporting(limitedDevice);
    host.panel->AddLayer(
        DXInstantImageLayer::CreateInstance(host.transit, source, White, {4000, 0, 4000, 40}));
    host.Load();
    // A layer on another holder replaces the source's copy.
    source->FitToMaxSize(100);
    host.display->LayoutSize({200, 4});
    host.Step();
    const Picture shown = host.Shown();
    const auto middle = static_cast<int>(shown.Size().width / 2);
    EXPECT_EQ(shown.At(2, 3), Blue);
    EXPECT_EQ(shown.At(middle - 2, 3), Blue);
    EXPECT_EQ(shown.At(middle + 2, 3), White);
    EXPECT_EQ(shown.At(middle, 0), Transparent);
  }
}

TEST(InstantImageLayer, ShowsOnceAPanelLoadedAtScaleZeroGetsAScale) {
  TestPanel host({40, 10}, 0);
  host.panel->AddLayer(
      DXInstantImageLayer::CreateInstance(host.transit, Columns(4, 1), {}, {0, 0, 4, 1}));
  host.panel->Parent(host.display);  // Without a scale there is no target, and no loop yet.
  EXPECT_FALSE(host.transit->GetResources()->IsReady());
  host.display->Scale(1);
  host.Step();
  EXPECT_EQ(host.Shown().At(2, 5), Red);
}

TEST(InstantLayers, LookTheSameOnAPanelAndOffScreenThroughResizeAndDeviceLoss) {
  const auto source = Columns(40, 30);
  const auto fill = [&](IDXLayerHolder& holder, const std::shared_ptr<DXResourceTransit>& transit) {
    holder.AddLayer(DXInstantImageLayer::CreateInstance(transit, source, {}, {3, 2, 35, 25}));
    holder.AddLayer(
        DXInstantColorLayer::CreateInstance(transit, {128, 9, 99, 199}, {3, 1}, {0, 0, 3, 3}));
  };
  TestPanel host;
  fill(*host.panel, host.transit);
  const auto renderer = DXImageRenderer::CreateInstance(50, 50);
  fill(*renderer, renderer->GetResourceTransit());
  renderer->Render(0);
  renderer->Resize(200, 100);
  const Picture expected = Picture::Of(*renderer);
  EXPECT_EQ(expected.At(80, 80), Green);

  host.Load();
  EXPECT_TRUE(LooksLike(host.Shown(), expected));
  platform::testing::RemoveDevices();
  host.panel->RemoveLayer(
      host.panel->AddLayer(DXInstantColorLayer::CreateInstance(host.transit, {}, {}, {})));
  host.Step();
  EXPECT_FALSE(host.ShowsAFrame());
  host.Step();
  EXPECT_TRUE(LooksLike(host.Shown(), expected));
}

TEST(InstantImageLayer, NeedsItsBitmapButNotItsBackground) {
  const auto renderer = DXImageRenderer::CreateInstance(4, 1);
  const auto transit = renderer->GetResourceTransit();
  EXPECT_RAISES(E_INVALIDARG, DXInstantImageLayer::CreateInstance(transit, nullptr, {}, {}));
  const auto layer =
      DXInstantImageLayer::CreateInstance(transit, Columns(4, 1), White, {0, 0, 4, 1});
  for (const Call call : {Call::CreateBitmap, Call::CreateBrush}) {
    renderer->ClearLayers();
    {
      const platform::testing::Fault fault(call, E_OUTOFMEMORY);
      EXPECT_RAISES(E_OUTOFMEMORY, renderer->AddLayer(layer));
    }
    // It draws nothing, and keeps the renderer from nothing, until it is made again.
    EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), Rect{});
    renderer->Resize(4, 1);
    EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), (Rect{0, 0, 4, 1}));
    EXPECT_FALSE(layer->IsDirty(0));
  }
}

}  // namespace
}  // namespace VemraDX::test
