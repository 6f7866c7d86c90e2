/*
 * Draws path markup through an off-screen renderer or a panel and compares the bounds and colours
 * of the result with values that follow from the geometry. Shape gathers the arguments of a layer,
 * its On makes the layer for a given transit, and Drawn goes on to render it alone. Sizes and
 * padding without room are refused when the objects are made, while markup that cannot be read
 * raises only when the layer is updated. Tests on a panel check that such a layer does not hold
 * back others, and that a path follows the panel's transform.
 */
#include "vemra/layers/DXInstantPathLayer.h"

#include <cmath>

#include "support/TestPanel.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/platform/base/Globalization.h"

namespace VemraDX::test {
namespace {

// Arguments for a path in a box of 100 x 100, with defaults that a test overrides by name. The
// default markup is a rectangle 20 wide and 40 high, and a width or height of NAN asks for no
// scaling.
struct Shape {
  std::wstring markup = L"M 10 10 H 30 V 50 H 10 Z";
  float width = NAN;
  float height = NAN;
  Color fill = Red;
  Color stroke = Transparent;
  float strokeWidth = 0;
  Thickness padding;

  std::shared_ptr<DXInstantPathLayer> On(const std::shared_ptr<DXResourceTransit>& transit) const {
    return DXInstantPathLayer::CreateInstance(
        transit, markup, DXPathLayout::CreateInstance({100, 100}, width, height), fill, stroke,
        strokeWidth, padding);
  }
};

Picture Drawn(const Shape& shape, SizeU size = {100, 100}) {
  const auto renderer = DXImageRenderer::CreateInstance(size.width, size.height);
  renderer->AddLayer(shape.On(renderer->GetResourceTransit()));
  return Picture::Of(*renderer);
}

TEST(PathLayer, ScalesItsBoundsAndCentresThemInThePaddedBox) {
  EXPECT_EQ(Drawn({}).BoundsOfContent(), (Rect{40, 30, 20, 40}));
  // One given side scales both: 40 / 20 = 2 makes the path 40 x 80, centred at (30, 10). Where
  // both sides are given, the smaller factor wins, so 80 x 80 below also gives 2 and not 4. An
  // infinite side sets no limit.
  EXPECT_EQ(Drawn({.width = 40}).BoundsOfContent(), (Rect{30, 10, 40, 80}));
  EXPECT_EQ(Drawn({.width = INFINITY, .height = 20}).BoundsOfContent(), (Rect{45, 40, 10, 20}));
  EXPECT_EQ(Drawn({.width = 80, .height = 80}).BoundsOfContent(), (Rect{30, 10, 40, 80}));
  // The box itself is fitted into the target: a scale of 2 and a left margin of 100 put the path
  // at x = 100 + 2 * 40 = 180.
  EXPECT_EQ(Drawn({}, {400, 200}).BoundsOfContent(), (Rect{180, 60, 40, 80}));
  // Padding is added around the box: 70 + 100 + 30 by 20 + 100 + 80 is 200 x 200, drawn at half
  // size. The box's centre falls at ((70 + 50) / 2, (20 + 50) / 2) = (60, 35), and the path of 10
  // x 20 is centred there.
  EXPECT_EQ(Drawn({.padding = {70, 20, 30, 80}}).BoundsOfContent(), (Rect{55, 25, 10, 20}));
  // The curve reaches only half way to its control point.
  EXPECT_EQ(Drawn({.markup = L"M 0 0 Q 20 80 40 0 Z"}).BoundsOfContent(), (Rect{30, 30, 40, 40}));
}

TEST(PathLayer, FillsArcsByEitherRule) {
  // A circle of radius 50 around an ellipse of radii 20 and 10, both drawn in the same direction.
  // Inside the ellipse the winding number is therefore 2: even, so a hole by the default rule, but
  // not zero, so filled after F1.
  const std::wstring rings =
      L"M 0 50 A 50 50 0 0 1 100 50 A 50 50 0 0 1 0 50 Z M 30 50 A 20 10 0 0 1 70 50 A 20 10 0 0 1 "
      L"30 50 Z";
  const Picture alternate = Drawn({.markup = rings});
  const Picture winding = Drawn({.markup = L"F1 " + rings});
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Pixel centres lie at x + 0.5 and the shapes' centre at 50, hence 49.5. A result of 1 is on
      // the outline.
      const double outer = std::hypot(x - 49.5, y - 49.5) / 50;
      const double inner = std::hypot((x - 49.5) / 20, (y - 49.5) / 10);
      // Skips the blended pixels along the outlines: 0.02 of 50 and 0.1 of 10 are each one pixel.
      if (std::abs(outer - 1) < 0.02 || std::abs(inner - 1) < 0.1) continue;
      ASSERT_EQ(winding.At(x, y), outer < 1 ? Red : Transparent) << x << ", " << y;
      ASSERT_EQ(alternate.At(x, y), outer < 1 && inner > 1 ? Red : Transparent) << x << ", " << y;
    }
  }
}

TEST(PathLayer, DrawsItsOutlineOverItsFill) {
  // The outline is scaled with the path: 2 becomes 4, half of it outside and half inside. So 40 x
  // 80 grows to 44 x 84, and the fill left uncovered is 36 x 76.
  const Picture both = Drawn({.width = 40, .stroke = Blue, .strokeWidth = 2});
  EXPECT_EQ(both.BoundsOfContent(), (Rect{28, 8, 44, 84}));
  EXPECT_EQ(both.CountPixels(Red), 36 * 76);
  EXPECT_EQ(both.At(31, 50), Blue);
  EXPECT_EQ(Drawn({.fill = Transparent, .stroke = Blue, .strokeWidth = 2}).At(50, 50), Transparent);
  // A stroke colour alone draws nothing while the stroke width is 0.
  EXPECT_TRUE(LooksLike(Drawn({.stroke = Blue}), Drawn({})));
}

TEST(PathLayer, LeavesOutWhatHasNoAreaOrNoFinitePlaceAndSpoilsNothingElse) {
  // Besides infinite values, some finite ones are too large to work with: the squares of 1e30 and
  // 1e38 no longer fit a float.
  const Shape shapes[] = {
      {.markup = L"M 0 0 H 50", .stroke = Red, .strokeWidth = 4},
      {.markup = L"F1"},
      {.markup = L"M 0 0 L 1e999 5 L 5 9 Z", .width = 50},
      {.markup = L"M 0 0 L inf -inf L 5 9 Z", .stroke = Red, .strokeWidth = 4},
      {.markup = L"M 0 0 L 1e30 0 L 5 1e30 Z", .stroke = Red, .strokeWidth = 4},
      {.markup = L"M 0 0 A inf 5 0 1 1 9 9 Z"},
      {.markup = L"M 0 0 A 5 5 inf 1 1 9 9 Z"},
      {.markup = L"M 0 0 A 1e38 1e38 0 1 1 9 9 Z"},
      {.width = 0},
      {.fill = Transparent, .stroke = Red, .strokeWidth = INFINITY},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(ToUtf8(shape.markup));
    const auto renderer = DXImageRenderer::CreateInstance(100, 100);
    const auto transit = renderer->GetResourceTransit();
    renderer->AddLayer(shape.On(transit));
    // The second layer shows that the pass goes on after the path. It fills the 10 x 10 corner, so
    // any trace of the path outside that would widen the bounds.
    renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, Blue, {1, 1}, {0, 0, 10, 10}));
    EXPECT_EQ(Picture::Of(*renderer).BoundsOfContent(), (Rect{0, 0, 10, 10}));
  }
}

TEST(PathLayer, RaisesBadMarkupFromEveryUpdateUnlessNothingWouldShow) {
  const auto renderer = DXImageRenderer::CreateInstance(100, 100);
  const auto add = [&](const Shape& shape) {
    const auto layer = shape.On(renderer->GetResourceTransit());
    // Adding a layer with bad markup does not raise; the error waits for the update.
    renderer->AddLayer(layer);
    return layer;
  };
  const auto incomplete = add({.markup = L"M 0 0 L 10"});
  // Asked twice, because a failed update must not leave the layer looking finished.
  EXPECT_RAISES(E_INVALIDARG, incomplete->Update({}));
  EXPECT_RAISES(E_INVALIDARG, incomplete->Update({}));
  EXPECT_RAISES(D2DERR_WRONG_STATE,
                add({.markup = L"M 0 0 H 9 V 9 Z A 1 1 0 0 0 5 5"})->Update({}));

  // The fill is transparent and the stroke has no width, so the same unfinished markup does no
  // harm and the update succeeds.
  const auto invisible = add({.markup = L"M 0 0 L 10", .fill = Transparent, .stroke = Red});
  EXPECT_FALSE(invisible->IsDirty(0));
  EXPECT_TRUE(invisible->Update({}));
  EXPECT_RAISES(E_INVALIDARG, DXInstantPathLayer::CreateInstance(renderer->GetResourceTransit(),
                                                                 L"", nullptr, Red, Red, 1, {}));
}

// Markup that cannot be read raises from every update, and the panel goes on showing the changes of
// the layer below it.
TEST(PathLayer, BadMarkupOnAPanelHoldsBackNoOtherLayer) {
  TestPanel view;
  const auto colour = DXColorLayer::CreateInstance(view.transit, {2, 1});
  view.panel->AddLayer(colour);
  view.panel->AddLayer(Shape{.markup = L"M 0 0 L 10"}.On(view.transit));
  view.Load();
  for (const Color shown : {Red, Green, Blue}) {
    colour->Color(std::make_shared<SolidColorBrush>(shown));
    // The count is that of the whole panel, so the path layer above must not have left a mark.
    EXPECT_TRUE(view.RunUntil(
        [&] { return view.ShowsAFrame() && view.Shown().CountPixels(shown) == 200 * 100; }));
  }
  EXPECT_TRUE(view.panel->IsFirstFrameRendered());
}

// A box with a side below 0, or a padding that takes more than the whole box, is refused when it
// is given. A padding that takes part of it is taken.
TEST(PathLayer, ABoxWithoutRoomIsRefused) {
  EXPECT_RAISES(E_INVALIDARG, DXPathLayout::CreateInstance({-300, 100}, NAN, NAN));
  EXPECT_RAISES(E_INVALIDARG, DXPathLayout::CreateInstance({100, -1}, NAN, NAN));
  EXPECT_RAISES(E_INVALIDARG, DXPathLayout::CreateInstance({100, 100}, -40, NAN));
  TestPanel view;
  // Negative padding shrinks the box. The last two each leave a side of -1: 100 - 101, and 100 -
  // 50 - 51, where neither value alone would be too much.
  for (const Thickness padding :
       {Thickness{-300, 0, 0, 0}, Thickness{0, 0, 0, -101}, Thickness{-50, 0, -51, 0}}) {
    EXPECT_RAISES(E_INVALIDARG, (Shape{.padding = padding}.On(view.transit)));
  }
  view.panel->AddLayer(Shape{.padding = {-50, 0, 0, 0}}.On(view.transit));
  view.Load();
  EXPECT_GT(view.Shown().CountPixels(Red), 0);
}

TEST(PathLayer, FollowsThePanelsViewAlsoOnANewDevice) {
  TestPanel host;
  host.panel->AddLayer(Shape{}.On(host.transit));
  host.panel->TransformOrigin({0.5, 0.5});
  host.panel->SetTransform(2, 2, 10, 0);
  host.Load();
  // Without the transform the path is at (90, 30), 20 x 40. Doubling it about the panel's centre
  // (100, 50) gives (80, 10), 40 x 80, and the shift of 10 is added after that, unscaled.
  EXPECT_EQ(host.Shown().BoundsOfContent(), (Rect{90, 10, 40, 80}));

  platform::testing::RemoveDevices();
  // The transform changes after the loss, so the new device has to show the new view and not the
  // one last drawn.
  host.panel->SetTransform(1, 1, 0, 0);
  EXPECT_TRUE(host.RunUntil([&] {
    return host.ShowsAFrame() && host.Shown().BoundsOfContent() == Rect{90, 30, 20, 40};
  }));
}

}  // namespace
}  // namespace VemraDX::test
