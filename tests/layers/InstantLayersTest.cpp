/*
 * Draws layers on a live panel and on an off-screen renderer, and checks the pixels that come out.
 * A layer is made from the resource transit of the holder it goes to, then added, then drawn by a
 * step of the panel or by a render of the renderer. A Fault in scope makes one kind of creation
 * call fail, and RemoveDevices stands for the loss of the device; the tests then look at what is
 * still shown and at what brings the rest back. The source images come from ImageMagick's convert
 * program, which must be installed.
 */
#include "support/Programs.h"
#include "support/RecordingLayer.h"
#include "support/TestPanel.h"
#include "vemra/core/DXViewportOrder.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXDebugLayer.h"
#include "vemra/layers/DXImageLayer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXInstantImageLayer.h"
#include "vemra/layers/DXInstantTextLayer.h"
#include "vemra/layers/DXTextLayer.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

// Four equal columns: red, green, blue and transparent.
std::shared_ptr<DXImageSource> Columns(int width, int height) {
  // The width should be a multiple of 4, since the division drops any remainder: 8000 gives
  // columns of 2000 pixels, and 4 gives columns of one.
  const std::string png =
      Shell("convert -size " + std::to_string(width / 4) + "x" + std::to_string(height) +
            " xc:red xc:lime xc:blue xc:none +append png:-");
  const auto stream = std::make_shared<InMemoryRandomAccessStream>(
      std::vector<std::uint8_t>(png.begin(), png.end()));
  return DXImageSource::CreateFromStreamAsync(stream)->Get();
}

std::shared_ptr<DXImageSource> Plain(const std::string& colour) {
  const std::string png = Shell("convert -size 20x10 xc:" + colour + " png:-");
  return DXImageSource::CreateFromStreamAsync(
             std::make_shared<InMemoryRandomAccessStream>(
                 std::vector<std::uint8_t>(png.begin(), png.end())))
      ->Get();
}

// A layer that could not make its objects when it was added draws nothing and holds back no pass
// of its panel; the next resize makes it anew.
TEST(LayerOnAPanel, OneFailedCreationHoldsBackNothingAndTheNextResizeMends) {
  using Make = std::function<std::shared_ptr<IDXLayer>(const std::shared_ptr<DXResourceTransit>&)>;
  // Pairs a kind of layer with a creation call whose failure is enough to make AddLayer raise. The
  // layers are twice as wide as high, like the panel of 200 x 100, so they fill it and no blank
  // border can pass for a missing layer.
  const struct {
    std::string name;
    Make make;
    Call failing;
  } kinds[] = {
      {"instant colour",
       [](const auto& transit) {
         return DXInstantColorLayer::CreateInstance(transit, Red, {2, 1}, {0, 0, 2, 1});
       },
       Call::CreateBrush},
      {"colour",
       [](const auto& transit) {
         auto layer = DXColorLayer::CreateInstance(transit, {2, 1});
         layer->Color(std::make_shared<SolidColorBrush>(Red));
         return layer;
       },
       Call::CreateBrush},
      {"instant image",
       [](const auto& transit) {
         return DXInstantImageLayer::CreateInstance(transit, Plain("red"), {}, {0, 0, 20, 10});
       },
       Call::CreateBitmap},
      {"image",
       [](const auto& transit) { return DXImageLayer::CreateInstance(transit, Plain("red"), {}); },
       Call::CreateBitmap},
  };
  for (const auto& [name, make, failing] : kinds) {
    SCOPED_TRACE(name);
    TestPanel view;
    view.Load();
    const auto layer = make(view.transit);
    {
      // The fault ends with this block, so that the creation at the later resize can succeed.
      const platform::testing::Fault fault(failing, E_OUTOFMEMORY);
      EXPECT_RAISES(E_OUTOFMEMORY, view.panel->AddLayer(layer));
    }
    const auto above = std::make_shared<RecordingLayer>(view.transit, Blue);
    // Only the right half is covered, which leaves the left half to tell whether the layer below
    // was drawn.
    above->part = {0.5F, 0, 0.5F, 1};
    view.panel->AddLayer(above);
    // Samples the middle of each half: (50, 50) and (150, 50) at 200 x 100. The size is compared
    // first, so a frame from before the resize does not count and no point outside a smaller
    // picture is read.
    const auto shows = [&](SizeU size, Color left) {
      return view.RunUntil([&] {
        if (!view.ShowsAFrame()) return false;
        const Picture picture = view.Shown();
        return picture.Size() == size && picture.At(size.width / 4, size.height / 2) == left &&
               picture.At(size.width * 3 / 4, size.height / 2) == Blue;
      });
    };
    // The blue half shows that the panel still draws after the failure, and the transparent half
    // that the failed layer adds nothing.
    EXPECT_TRUE(shows({200, 100}, Transparent));
    view.display->LayoutSize({100, 50});
    EXPECT_TRUE(shows({100, 50}, Red));
  }
}

// A colour layer whose brush could not be made when it was added is shown as soon as the host sets
// its colour, on a panel with no other event as on a renderer.
TEST(LayerOnAPanel, ALayerThatItsSetterMendsIsShownAtOnce) {
  // AddLayer raises and yet keeps the layer: the code below sets the colour and expects to see it
  // without adding the layer again. The fault is gone once this returns, so the setter can make
  // the brush.
  const auto failedOnAdding = [](IDXLayerHolder& holder,
                                 const std::shared_ptr<DXResourceTransit>& transit) {
    auto layer = DXColorLayer::CreateInstance(transit, {2, 1});
    const platform::testing::Fault fault(Call::CreateBrush, E_OUTOFMEMORY);
    EXPECT_RAISES(E_OUTOFMEMORY, holder.AddLayer(layer));
    return layer;
  };
  TestPanel view;
  view.Load();
  const auto layer = failedOnAdding(*view.panel, view.transit);
  // Runs the panel once with the failed layer, so that only the setter can be what brings the red.
  view.Step();
  layer->Color(std::make_shared<SolidColorBrush>(Red));
  view.Step();
  view.Step();
  EXPECT_EQ(view.Shown().CountPixels(Red), 200 * 100);

  const auto renderer = DXImageRenderer::CreateInstance(20, 10);
  const auto offscreen = failedOnAdding(*renderer, renderer->GetResourceTransit());
  offscreen->Color(std::make_shared<SolidColorBrush>(Red));
  EXPECT_EQ(Picture::Of(*renderer).CountPixels(Red), 20 * 10);
}

// A side below 0 could never be fitted into a target: it is refused when it is given, so that no
// pass of a holder meets it. A side of 0 is a layer that draws nothing.
TEST(LayerSizes, ANegativeSideIsRefusedWhenTheLayerIsMade) {
  const auto renderer = DXImageRenderer::CreateInstance(20, 10);
  const auto transit = renderer->GetResourceTransit();
  const auto source = Plain("red");
  // The flags tell which of its two arguments a maker passes on. A bad value in an argument that
  // it ignores would raise nothing and so fail the test.
  const struct {
    std::function<void(Size, Rect)> make;
    bool hasSize;
    bool hasRect;
  } makers[] = {
      {[&](Size size, Rect viewport) {
         renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, Red, size, viewport));
       },
       true, true},
      {[&](Size size, Rect viewport) {
         renderer->AddLayer(DXInstantTextLayer::CreateInstance(
             transit, L"text", L"DejaVu Sans", size, 10, {}, viewport, Red, TextAlignment::Left,
             VerticalAlignment::Top, {}));
       },
       true, true},
      {[&](Size size, Rect) { renderer->AddLayer(DXDebugLayer::CreateInstance(transit, size)); },
       true, false},
      {[&](Size size, Rect) { renderer->AddLayer(DXTextLayer::CreateInstance(transit, size)); },
       true, false},
      {[&](Size size, Rect) { renderer->AddLayer(DXColorLayer::CreateInstance(transit, size)); },
       true, false},
      {[&](Size, Rect part) {
         renderer->AddLayer(DXInstantImageLayer::CreateInstance(transit, source, {}, part));
       },
       false, true},
      {[&](Size size, Rect) { (void)DXViewportOrder::CreateInstance(size); }, true, false},
  };
  for (std::size_t index = 0; index < std::size(makers); ++index) {
    SCOPED_TRACE(index);
    const auto& [make, hasSize, hasRect] = makers[index];
    // One side is bad at a time, and -0.5 makes sure that a small fraction below 0 is not taken
    // for 0.
    for (const Size bad : {Size{-1, 10}, Size{10, -0.5F}}) {
      if (hasSize) {
        EXPECT_RAISES(E_INVALIDARG, make(bad, {0, 0, 10, 10}));
      }
      if (hasRect) {
        // With a width of -1 the right edge is still at 5 - 1 = 4, so the side itself has to be
        // checked and not just the edges.
        EXPECT_RAISES(E_INVALIDARG, make({10, 10}, {5, 5, bad.Width, bad.Height}));
      }
    }
    EXPECT_NO_THROW(make({0, 0}, {0, 0, 0, 0}));
    // The limit is on sides alone: a viewport may start at a negative position.
    EXPECT_NO_THROW(make({10, 10}, {-5, -5, 10, 10}));
  }
  // The renderer now holds the accepted layers, those with sides of 0 among them, and none of them
  // may make the pass raise.
  EXPECT_NO_THROW(renderer->Render(0));
}

TEST(InstantColorLayer, MapsItsViewportOntoTheFit) {
  const auto renderer = DXImageRenderer::CreateInstance(200, 100);
  const auto transit = renderer->GetResourceTransit();
  // The viewport, not the layer, is fitted: 40 x 40 into 200 x 100 gives a scale of 2.5 and a left
  // margin of 50. The layer's left edge lands at (0 - 10) * 2.5 + 50 = 25, its top at (0 + 10) *
  // 2.5 = 25, and its 20 x 10 become 50 x 25. It starts left of the fitted viewport, at 25 and not
  // 50, so it is not clipped to it.
  renderer->AddLayer(
      DXInstantColorLayer::CreateInstance(transit, Red, {20, 10}, {10, -10, 40, 40}));
  // An invisible colour is still a layer that is ready to draw.
  renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, {}, {20, 10}, {0, 0, 20, 10}));
  EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), (Rect{25, 25, 50, 25}));
}

TEST(InstantImageLayer, ShowsTheSameCropAtEveryScaleAndFromAScaledCopy) {
  // Each column is 2000 pixels wide, so the crop that starts at 4000 holds the blue column and the
  // transparent one, behind which the white background shows.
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
    // The crop is 100 times as wide as high, so in 200 x 4 units it is 2 high with one unit blank
    // above and below. It spans rows 2 to 6 at a scale of 2 and rows 1.5 to 4.5 at 1.5: row 3 is
    // inside at both, row 0 outside.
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
  // At 40 x 10 each of the four columns is 10 pixels wide, so x = 2 lies in the red one.
  EXPECT_EQ(host.Shown().At(2, 5), Red);
}

TEST(InstantLayers, LookTheSameOnAPanelAndOffScreenThroughResizeAndDeviceLoss) {
  const auto source = Columns(40, 30);
  // Both holders get layers with the same arguments, so that a difference between the pictures
  // must come from the holder.
  const auto fill = [&](IDXLayerHolder& holder, const std::shared_ptr<DXResourceTransit>& transit) {
    holder.AddLayer(DXInstantImageLayer::CreateInstance(transit, source, {}, {3, 2, 35, 25}));
    holder.AddLayer(
        DXInstantColorLayer::CreateInstance(transit, {128, 9, 99, 199}, {3, 1}, {0, 0, 3, 3}));
  };
  TestPanel host;
  fill(*host.panel, host.transit);
  const auto renderer = DXImageRenderer::CreateInstance(50, 50);
  fill(*renderer, renderer->GetResourceTransit());
  // A pass at 50 x 50 comes first, so that the expected picture is itself one that has been
  // through a resize.
  renderer->Render(0);
  renderer->Resize(200, 100);
  const Picture expected = Picture::Of(*renderer);
  // The crop of 35 x 25 is scaled by 4 and starts at x = 30, so x = 80 shows source column (80 -
  // 30) / 4 + 3 = 15.5, within the green 10 to 20. The colour layer fills only the top third,
  // which ends above row 80.
  EXPECT_EQ(expected.At(80, 80), Green);

  host.Load();
  EXPECT_TRUE(LooksLike(host.Shown(), expected));
  platform::testing::RemoveDevices();
  // Calls into the panel between the loss and the next step, yet leaves it with the same two
  // layers as before.
  host.panel->RemoveLayer(
      host.panel->AddLayer(DXInstantColorLayer::CreateInstance(host.transit, {}, {}, {})));
  // The first step after the loss leaves no frame to show; it takes a second one to bring the
  // picture back.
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
  // The columns without the white background behind their transparent one.
  const std::pair<Call, Rect> faults[] = {{Call::CreateBitmap, {}},
                                          {Call::CreateBrush, {0, 0, 3, 1}}};
  for (const auto& [call, drawn] : faults) {
    // The same layer object is added in both rounds, so the renderer has to let go of it first.
    renderer->ClearLayers();
    {
      // Two failures are needed: AddLayer meets the first, and the first picture taken below meets
      // the second.
      const platform::testing::Fault fault(call, E_OUTOFMEMORY, 2);
      EXPECT_RAISES(E_OUTOFMEMORY, renderer->AddLayer(layer));
      // Tried again, it draws what it could make, keeps the renderer from nothing, and is not
      // reported again,
      EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), drawn);
    }
    // until a render makes it again.
    EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), (Rect{0, 0, 4, 1}));
    // Once it is made in full the layer is no longer dirty, so the earlier failures leave no
    // standing request to draw.
    EXPECT_FALSE(layer->IsDirty(0));
  }
}

}  // namespace
}  // namespace VemraDX::test
