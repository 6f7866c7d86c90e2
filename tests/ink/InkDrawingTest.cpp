/*
 * Checks the pixels that ink layers produce, on a panel whose passes the tests mostly start by
 * hand and in instant layers rendered in one go. Points go in through Move, a pass runs with Step,
 * and Shown reads the picture back, so an edit has to be followed by a pass before it can be seen.
 * Faults planted in the graphics calls either count the brushes that a pass takes or make the pass
 * fail. The random test at the end mixes strokes, edits, view changes and lost devices, and
 * compares the layer with a fresh rendering of its data set after each round.
 */
#include <random>
#include <thread>

#include "ink/InkSupport.h"
#include "support/RecordingLayer.h"
#include "support/TestPanel.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

// Premultiplied, as pictures are read back: full red at alpha 128 has 128 in the red channel too.
constexpr Color HalfRed{128, 128, 0, 0};

class InkDrawing : public PanelFixture, public TestInk {
 protected:
  InkDrawing() : TestInk(transit) {
    panel->TransformOrigin({0, 0});
    panel->AddLayer(ink);
    Load();
  }

  Picture Next() {
    Step();
    return Shown();
  }

  // Each drawing of a stroke takes one brush.
  int StrokesDrawnByNextPass() {
    // The fault stands by for 1000 brush creations and answers with a success code, so it only
    // counts: 997 remaining means that three strokes were drawn. It has to live across the Step,
    // and a pass must take fewer than 1000 brushes for the count to hold.
    const int plenty = 1000;
    const Fault counter(Call::CreateBrush, S_FALSE, plenty);
    Step();
    return plenty - counter.Remaining();
  }
};

TEST_F(InkDrawing, TranslucentInkHasOneEvenColourWhileItCrossesItself) {
  for (const bool isMarker : {true, false}) {
    isMarker ? ink->BeginMarkerStroke(Red, 80) : ink->BeginBrushStroke({128, 255, 0, 0}, 200);
    // The path runs down to the right and comes back, so its two diagonals cross at (100, 50). One
    // point for each pass makes the stroke grow in many pieces.
    for (const D2D_POINT_2F point :
         Path{{20, 10}, {60, 30}, {140, 70}, {180, 90}, {180, 10}, {140, 30}, {60, 70}, {20, 90}}) {
      Move({point});
      Step();
    }
    const Picture picture = Shown();
    EXPECT_TRUE(IsNear(picture.At(100, 50), HalfRed, 1));
    EXPECT_TRUE(IsNear(picture.At(70, 35), HalfRed, 1));
    // Two layers of alpha 128 on one another would give about 192 (128 + 128 * 127 / 255), so any
    // overlap drawn twice breaks this limit.
    for (int i = 0; i < 200 * 100; ++i) ASSERT_LE(picture.At(i % 200, i / 200).A, 128);

    // Finished, a brush stroke is its separate shapes.
    ink->EndStroke();
    EXPECT_EQ(Next().At(100, 50).A > 128, !isMarker);
    ink->EraseAll();
  }
}

TEST_F(InkDrawing, AnEraserAndClearInkUncoverTheLayerBeneath) {
  // Blue covers the whole canvas between the fixture's own ink and the top layer, so an erased
  // pixel of the top layer has to read Blue, not Transparent.
  panel->AddLayer(DXInstantColorLayer::CreateInstance(transit, Blue, {2, 1}, {0, 0, 2, 1}));
  TestInk top(transit);
  panel->AddLayer(top.ink);
  top.DrawRow();
  top.ink->BeginEraserStroke(80);
  top.Move({{60, 0}, {60, 50}, {60, 99}});
  EXPECT_EQ(Next().At(60, 50), Blue);
  // A pen whose colour has alpha 0 replaces what it crosses instead of blending with it, so it
  // uncovers Blue just as the eraser does. Beginning it also ends the eraser stroke, whose gap at
  // x = 60 is checked again below.
  top.ink->BeginPenStroke({0, 255, 0, 0}, 80);
  top.Move({{140, 0}, {140, 50}, {140, 99}});
  top.ink->EndStroke();
  const Picture picture = Next();
  EXPECT_EQ(picture.At(60, 50), Blue);
  EXPECT_EQ(picture.At(100, 50), Red);
  EXPECT_EQ(picture.At(140, 50), Blue);
}

TEST_F(InkDrawing, OpacityAndSuspensionActOnCacheAndMaskWithoutRedrawingInk) {
  DrawRow(20);
  ink->BeginMarkerStroke(Red, 80);
  MoveAlongRow(80);
  Step();
  ink->Opacity(0.5);
  EXPECT_TRUE(IsNear(Next().At(100, 20), HalfRed, 1));
  // The marker in progress already halves the alpha of Red to 128, and the layer's opacity halves
  // it again to 64. The finished row at y = 20 is opaque and is halved once.
  EXPECT_TRUE(IsNear(Shown().At(100, 80), {64, 64, 0, 0}, 1));
  ink->EndStroke();
  const Picture visible = Next();

  ink->IsDrawSuspending(true);
  EXPECT_EQ(Next().BoundsOfContent(), Rect{});
  ink->IsDrawSuspending(false);
  // No stroke is drawn again after the suspension, so the picture compared next can only come from
  // a cache that was kept while nothing was shown.
  EXPECT_EQ(StrokesDrawnByNextPass(), 0);
  EXPECT_TRUE(LooksLike(Shown(), visible));
}

TEST_F(InkDrawing, OnlyWhatIsNewIsDrawnAndAMovingViewDrawsNothing) {
  for (const float y : {10.0F, 20.0F, 30.0F}) DrawRow(y);
  EXPECT_EQ(StrokesDrawnByNextPass(), 3);
  // A stroke in progress is drawn piece by piece into its mask, which is filled with its colour
  // over the cache. When it ends, it is drawn into the cache once, whole.
  ink->BeginPenStroke(Blue, 9);
  MoveAlongRow(90);
  EXPECT_EQ(StrokesDrawnByNextPass(), 2);
  Move({{184, 90}});
  EXPECT_EQ(StrokesDrawnByNextPass(), 2);
  ink->EndStroke();
  EXPECT_EQ(StrokesDrawnByNextPass(), 1);

  panel->SetTransform(2, 2, 0, 0);
  // A settled view at a new zoom redraws all four strokes: the three rows and the one just ended.
  // During the interaction below, the cache is stretched instead and no brush is taken.
  EXPECT_EQ(StrokesDrawnByNextPass(), 4);
  panel->BeginInteraction();
  panel->SetTransform(3, 3, -100, 0);
  EXPECT_EQ(StrokesDrawnByNextPass(), 0);
  // At zoom 3 with a pan of -100, the pixel (100, 90) shows the point (66.7, 30) of the unzoomed
  // picture, which lies on the row at y = 30.
  EXPECT_EQ(Shown().At(100, 90), Red);
}

TEST_F(InkDrawing, AFailedPassIsRepeatedInFull) {
  ink->BeginMarkerStroke(Red, 80);
  MoveAlongRow(20);
  ink->EndStroke();
  // The snapshot is taken while the marker stroke is still there, so the instant layer goes on
  // showing it after the live layer has been emptied by EraseAll.
  const auto instant = DXInstantInkLayer::CreateInstance(transit, ink->GetDataSet(), 0, 0,
                                                         TestCanvas.Width, TestCanvas.Height);
  float zoom = 1;
  for (const bool isInstant : {false, true}) {
    if (isInstant) {
      ink->EraseAll();
      panel->AddLayer(instant);
      // Keeps the live layer on its base cache, so that the faults meet the other.
      panel->BeginInteraction();
      Step();
    }
    for (const auto& [call, code] : {std::pair{Call::EndDraw, E_FAIL},
                                     {Call::EndDraw, D2DERR_RECREATE_TARGET},
                                     {Call::CreateBrush, E_OUTOFMEMORY}}) {
      // The zoom has to differ from the last one each time (2, 4, 2, then 4, 2, 4), or the pass
      // would have nothing to redraw and would not meet the fault.
      zoom = zoom == 2 ? 4 : 2;
      const Fault fault(call, code);
      panel->SetTransform(zoom, zoom, 0, 0);
      Step();
      // Nothing remaining proves that the pass really ran into the fault. Next then runs another
      // pass without any new edit, which has to draw what the failed one did not.
      EXPECT_EQ(fault.Remaining(), 0);
      EXPECT_TRUE(IsNear(Next().At(150, static_cast<int>(20 * zoom)), HalfRed, 1)) << code;
    }
  }
}

TEST_F(InkDrawing, AStrokeInProgressOutlivesTheDeviceAndAResize) {
  ink->BeginLineStroke(Red, 80);
  Step();
  platform::testing::RemoveDevices();
  MoveAlongRow(50);
  // Recovery may take several passes, so the loop waits for the result. ShowsAFrame comes first,
  // so that Shown is not read while there is no frame.
  EXPECT_TRUE(RunUntil([&] { return ShowsAFrame() && Shown().At(100, 50) == Red; }));
  display->LayoutSize({400, 200});
  // The target has doubled, so (300, 100) is where (150, 50) was: the points taken before the
  // resize have to scale with it.
  EXPECT_TRUE(RunUntil(
      [&] { return ShowsAFrame() && Shown().Size().width == 400 && Shown().At(300, 100) == Red; }));
}

TEST_F(InkDrawing, InkFollowsAViewportOrderThatChangesItsShape) {
  struct Changing final : IDXViewportOrder {
    Size GetSize() const override { return size; }
    // Atomic, so that the test can change the size while a pass may be reading it.
    std::atomic<Size> size{Size{2, 1}};
  };
  const auto order = std::make_shared<Changing>();
  TestInk follower(transit, order);
  follower.ink->LoadDataSet(DataSet({.objects = {Line(Red, {{25, 50}})}, .canvas = {100, 100}}));
  panel->AddLayer(follower.ink);
  // The 100 x 100 canvas is stretched over the 2:1 target, so x = 25 lands on 50. With the order
  // at 1:1 it fills only the square from 50 to 150, and the same dot moves to 50 + 25 = 75.
  EXPECT_EQ(Next().At(50, 50), Red);
  order->size = Size{1, 1};
  // This row goes to the fixture's own layer. The order announces nothing itself, so the new
  // stroke is what gives the panel a reason for a pass, in which the follower has to notice the
  // new shape.
  DrawRow(90);
  EXPECT_EQ(Next().At(75, 50), Red);
  EXPECT_EQ(Shown().At(50, 50), Transparent);
}

TEST_F(InkDrawing, StoredStrokesGiveTheSamePictureInAnInstantLayer) {
  const std::function<void()> tools[] = {
      [&] { ink->BeginLineStroke(Red, 60); }, [&] { ink->BeginPenStroke(Blue, 40); },
      [&] {
        ink->BeginBrushStroke({99, 0, 255, 0}, 40);
      },
      [&] { ink->BeginMarkerStroke(Black, 90); }, [&] { ink->BeginEraserStroke(20); }};
  float y = 0;
  for (const auto& begin : tools) {
    // No EndStroke is needed between the tools, as beginning a stroke ends the one before it.
    begin();
    y += 15;
    Move({{10, y}, {40, 99 - y}, {50, y}, {120, 50}, {150, 99 - y}, {190, y}});
  }
  ink->EndStroke();
  const auto stored = InkObjectMap::CreateInstance();
  for (const Stroke& stroke : Content()) stored->Insert(Restored(stroke));
  const Picture restored = Rendered(InkObjectDataSet::CreateInstance(stored, 0, TestCanvas));
  // Two blank pictures would match as well, so this first makes sure that there is ink to compare.
  EXPECT_GT(restored.CountPixels(Blue), 300);
  EXPECT_TRUE(LooksLike(restored, Next(), 1));
}

TEST(InstantInk, FitsItsViewportAndLayersItsDataSet) {
  const Stroke base = Line(Red, {{1000, 1050}, {1100, 1050}}, 20);
  const Stroke twice = Line(Blue, {{1050, 1050}}, 10);
  const Stroke removed = Line(Black, {{1050, 1050}}, 900);
  // The list holds one stroke twice, and its last place counts, which puts Blue over Green. The
  // base stroke is named in the removals too, yet it still shows: they act on the objects, not on
  // the base.
  DataSetContent content{.base = {base},
                         .objects = {twice, Line(Green, {{1050, 1050}}, 30), twice, removed},
                         .removed = {base->Id(), removed->Id()}};
  const Rect viewport{1000, 1000, 100, 100};
  const Picture picture = Rendered(DataSet(content), viewport);
  // The 100 x 100 viewport sits at x = 50 to 150 in the target at scale 1. The base line, 20 wide
  // with round ends, reaches from 990 to 1110, thus 40 to 160, past the viewport's sides. The
  // green dot, 30 wide, gives the height from 35 to 65.
  EXPECT_EQ(picture.BoundsOfContent(), (Rect{40, 35, 120, 30}));
  EXPECT_EQ(picture.At(100, 50), Blue);
  EXPECT_EQ(picture.At(110, 50), Green);

  content.clearBase = true;
  EXPECT_EQ(Rendered(DataSet(content), viewport).CountPixels(Red), 0);
  EXPECT_RAISES(E_INVALIDARG, Rendered(DataSet({.canvas = {-1, -1}})));
  EXPECT_RAISES(E_ACCESSDENIED, Rendered(DataSet({.failAfterObjects = true})));
  EXPECT_RAISES(E_INVALIDARG, Rendered(nullptr));
}

TEST(InstantInk, WildStoredValuesAreKeptAndHideNoOtherStroke) {
  using Limits = std::numeric_limits<float>;
  for (const float wild : {Limits::quiet_NaN(), Limits::infinity(), -Limits::max(), 1e12F, 7e6F}) {
    const auto bytes = BytesOf(
        std::vector<THICK_POINT_2F>{{9, 9, 4}, {wild, 9, 5}, {wild, wild, 5}, {wild, 9, wild}});
    const auto pen =
        VariableWidthStroke::CreateInstance(NewGuid(), VariableWidthStrokeType::Pen, Black);
    pen->SetPoints(bytes);
    // Compared as bytes, because a NaN is not equal to itself and a comparison of floats would
    // fail on it.
    EXPECT_EQ(BytesOf(Stroke(pen)), bytes);
    const Picture picture = Rendered(DataSet(
        {.objects = {Line(Red, {{400, 600}}, 90), pen, Line(Black, {{9, 9}, {wild, 9}, {9, 20}}),
                     Line(Black, {{9, 9}, {20, 9}}, wild * 1e3F), Line(Blue, {{1100, 600}}, 90)}}));
    // The red and blue dots are listed before and after the wild strokes and land on x = 52 and x
    // = 143. Both have to show, so a wild stroke may neither cover the earlier one nor stop the
    // later one.
    EXPECT_EQ(picture.At(52, 78), Red) << wild;
    EXPECT_EQ(picture.At(143, 78), Blue) << wild;
  }
}

// A viewport that cannot be drawn is refused when the layer is made, and the panel, which never
// gets the layer, goes on presenting.
TEST(InkOnAPanel, AViewportThatCannotBeDrawnIsRefused) {
  TestPanel view;
  const auto below = std::make_shared<RecordingLayer>(view.transit, Red);
  view.panel->AddLayer(below);
  view.Load();
  const auto ink = DataSet({.objects = {Line(Blue, {{400, 400}}, 200)}});
  for (const Rect viewport : {Rect{0, 0, -200, 100}, Rect{0, 0, 200, -100}, Rect{NAN, 0, 200, 100},
                              Rect{0, 0, 200, INFINITY}}) {
    EXPECT_RAISES(E_INVALIDARG,
                  DXInstantInkLayer::CreateInstance(view.transit, ink, viewport.X, viewport.Y,
                                                    viewport.Width, viewport.Height));
  }
  // The colour is set before the flag, so that a pass that finds the layer dirty draws it in
  // Green.
  below->color = Green;
  below->dirty = true;
  EXPECT_TRUE(view.RunUntil([&] { return view.Shown().CountPixels(Green) == 200 * 100; }));
}

// Ink that has no room on the target draws nothing, and keeps the other layers of its panel on the
// screen. A fixed data set without a canvas is refused when the layer is made.
TEST(InkOnAPanel, InkWithoutRoomHoldsBackNoOtherLayer) {
  EXPECT_RAISES(E_INVALIDARG, DXInstantInkLayer::CreateInstance(
                                  DXImageRenderer::CreateInstance(4, 4)->GetResourceTransit(),
                                  DataSet({.canvas = {-1, 10}}), 0, 0, 10, 10));
  for (const Size base : {Size{0, 0}, Size{100, 0}}) {
    TestPanel view;
    TestInk flat(view.transit, DXViewportOrder::CreateInstance(base));
    flat.ink->LoadDataSet(DataSet({.objects = {Line(Red, {{400, 400}}, 200)}}));
    view.panel->AddLayer(flat.ink);
    // Blue covers the whole target, so its 20,000 pixels show that the pass went on to the layer
    // above the ink that has no room.
    const auto above = std::make_shared<RecordingLayer>(view.transit, Blue);
    view.panel->AddLayer(above);
    view.Load();
    EXPECT_TRUE(view.RunUntil([&] {
      return view.ShowsAFrame() && view.Shown().CountPixels(Blue) == 200 * 100;
    })) << base.Width
        << " x " << base.Height;
  }
}

TEST_F(InkDrawing, SharedStrokesMayChangeWhileOtherThreadsDrawThem) {
  ink->BeginPenStroke(Red, 20);
  MoveAlongRow(50);
  ink->EndStroke();
  const auto pen = std::dynamic_pointer_cast<VariableWidthStroke>(Content().back());
  const auto bytes = BytesOf(Stroke(pen));
  const auto snapshot = ink->GetDataSet();
  display->RunFreely();
  // Declared after the snapshot that it captures, so at the end of the test it is stopped and
  // joined before the snapshot goes away.
  std::jthread exporter([&](std::stop_token stop) {
    while (!stop.stop_requested()) Rendered(snapshot);
  });
  for (std::size_t i = 0; i < 300; ++i) {
    // The lengths run through 0, 77, 154 and so on, wrapped at the full size, so they include no
    // bytes at all and cuts that need not fall between two points.
    pen->SetPoints(std::span(bytes).first(i * 77 % bytes.size()));
    ink->Undo();
    ink->Redo();
  }
  pen->SetPoints(bytes);
  // Half opacity changes the expected colour, so a frame left over from before cannot satisfy the
  // wait below.
  ink->Opacity(0.5);
  ink->Undo();
  ink->Redo();
  EXPECT_TRUE(WaitUntil([&] { return IsNear(Shown().At(100, 50), HalfRed, 1) == true; }));
}

// The parameter says whether passes may come while an opaque stroke is in progress. Either way the
// pictures have to match throughout: a stroke reaches the caches only once, when it ends.
class RandomInk : public InkDrawing, public ::testing::WithParamInterface<bool> {
 protected:
  // Gives 0 to count - 1. The count must be positive, since the remainder of a division by zero is
  // undefined.
  int Pick(int count) { return static_cast<int>(random() % count); }
  float PickFloat(int count) { return static_cast<float>(Pick(count)); }
  Color PickColor(std::uint8_t alpha) {
    return {alpha, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), 0};
  }

  void DrawStroke() {
    const int tool = Pick(6);
    if (tool == 0) ink->BeginEraserStroke(90);
    if (tool == 1) ink->BeginLineStroke(PickColor(255), 90);
    if (tool == 2) ink->BeginPenStroke(PickColor(255), 60);
    if (tool == 3) ink->BeginBrushStroke(PickColor(255), 90);
    if (tool == 4) ink->BeginBrushStroke(PickColor(60), 90);
    if (tool == 5) ink->BeginMarkerStroke(PickColor(255), 90);
    D2D_POINT_2F at{PickFloat(200), PickFloat(100)};
    float heading = PickFloat(7);
    // It slows to a halt, like a hand: a finished line stops half a step short.
    for (float step = 8; step > 0.1F; step *= 0.8F) {
      // Turns by at most a quarter of a radian either way. With steps of 8, 6.4, 5.12 and so on,
      // the stroke takes 20 moves and is just under 40 units long.
      heading += (PickFloat(5) - 2) / 8;
      at = {at.x + step * std::cos(heading), at.y + step * std::sin(heading)};
      Move({at});
      if (Pick(20) == 0) Disturb();
      // Translucent brushes and markers get passes in both variants; the opaque tools and the
      // eraser get them only when the parameter is true.
      if (Pick(4) == 0 && (GetParam() || tool >= 4)) Step();
    }
    ink->EndStroke();
  }

  Strokes PickStrokes() {
    const Strokes known = Content();
    Strokes result;
    for (int i = Pick(3); i > 0; --i) {
      if (known.empty() || Pick(2) == 0) {
        const auto somewhere = [&] { return D2D_POINT_2F{PickFloat(1536), PickFloat(768)}; };
        result.push_back(Line(PickColor(Pick(2) ? 255 : 128), {somewhere(), somewhere()}, 90));
      } else {
        const Stroke& stroke = known[random() % known.size()];
        // Half of the picks hand over the very object that the layer holds and half a restored
        // one, so loading meets both.
        result.push_back(Pick(2) ? stroke : Restored(stroke));
      }
    }
    return result;
  }

  void LoadSomething() {
    DataSetContent content{.objects = PickStrokes(), .clearBase = Pick(8) == 0};
    content.failAfterObjects = Pick(6) == 0;
    if (Pick(3) == 0) content.base = PickStrokes();
    if (Pick(3) == 0) {
      for (const Stroke& stroke : PickStrokes()) content.removed.push_back(stroke->Id());
    }
    ink->LoadDataSet(DataSet(content));
  }

  void Disturb() {
    // Out of 20 picks, 5 undo, 4 redo, 1 erases all, 6 load, 3 change the view and 1 removes the
    // devices.
    const int action = Pick(20);
    if (action < 5) {
      ink->Undo();
    } else if (action < 9) {
      ink->Redo();
    } else if (action < 10) {
      ink->EraseAll();
    } else if (action < 16) {
      LoadSomething();
    } else if (action < 19) {
      zoom = static_cast<float>(1 << Pick(2));
      // The pan is 0 at zoom 1 and lies between -99 and 0 at zoom 2, so the view never leaves the
      // canvas, which Fresh relies on for its viewport.
      pan = -PickFloat(100) * (zoom - 1);
      panel->SetTransform(zoom, zoom, pan, pan);
    } else {
      platform::testing::RemoveDevices();
    }
  }

  Picture Settled() {
    // A lost device takes one pass to be noticed.
    Step();
    return Next();
  }

  Picture Fresh() const {
    // Turns the pan back into a canvas position: at zoom 2 and pan -50 the view starts 25 pixels
    // in, an eighth of the 200, and so an eighth of the canvas width.
    const float corner = -pan / zoom * TestCanvas.Width / 200;
    return Rendered(ink->GetDataSet(),
                    {corner, corner, TestCanvas.Width / zoom, TestCanvas.Height / zoom});
  }

  // The fixed seed makes a failing round come back in the next run.
  std::mt19937 random{2024};
  float zoom = 1;
  float pan = 0;
};

TEST_P(RandomInk, TheCachesAlwaysShowWhatAFreshRenderingDoes) {
  const auto store = std::make_shared<Store>();
  ink->SetDataSource(store);
  for (int round = 0; round < 250; ++round) {
    // Of the 7 picks, three give answer 0, three give 1 and one gives 2.
    store->answer = static_cast<Store::Answer>(Pick(7) / 3);
    const HRESULT result = ToHResult([&] { Pick(2) ? DrawStroke() : Disturb(); });
    ASSERT_TRUE(result == S_OK || result == E_ACCESSDENIED) << result;
    // EndStroke runs outside ToHResult, so the store must not fail here, or its exception would
    // end the test.
    store->answer = Store::Decline;
    ink->EndStroke();

    const Picture shown = Settled();
    const Picture fresh = Fresh();
    ASSERT_TRUE(LooksLike(shown, fresh, 1)) << "in round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, RandomInk, ::testing::Bool());

}  // namespace
}  // namespace VemraDX::test
