#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "support/RecordingLayer.h"
#include "support/TestPanel.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/ui/Application.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

class Panel : public PanelFixture {
 protected:
  std::shared_ptr<RecordingLayer> Make(const char* name, Color color) {
    return std::make_shared<RecordingLayer>(transit, color, name, log);
  }

  // Loads the panel with the red layer `a`, and forgets the calls so far.
  void Start() {
    idOfA = panel->AddLayer(a);
    Load();
    log->Take();
  }

  ::testing::AssertionResult Shows(Color color, SizeU size = {200, 100}) const {
    if (!ShowsAFrame()) return ::testing::AssertionFailure() << "the display is blank";
    const Picture picture = Shown();
    if (picture.Size() == size &&
        picture.CountPixels(color) == static_cast<int>(size.width * size.height)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << picture.Size() << " of " << picture.At(0, 0);
  }

  // The calls of one vertical blank.
  std::string Pass() {
    Step();
    return log->Take();
  }

  // The view that the next pass gives the layers.
  DXDrawParams ParamsOfNextPass() {
    Step();
    return a->LastParams();
  }

  void Recolour(Color color) {
    a->color = color;
    a->dirty = true;
  }

  const std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  const std::shared_ptr<RecordingLayer> a = Make("a", Red);
  Guid idOfA;
};

TEST_F(Panel, PresentsThreeFramesAndThenNone) {
  panel->AddLayer(a);
  EXPECT_EQ(log->Take(), "a.Create");
  EXPECT_FALSE(transit->GetResources()->IsReady());
  Load();
  EXPECT_EQ(display->PresentCount(), 3);
  EXPECT_TRUE(panel->IsFirstFrameRendered());
  EXPECT_TRUE(Shows(Red));
  log->Take();
  EXPECT_EQ(Pass(), "a.IsDirty");
  EXPECT_EQ(display->PresentCount(), 3);
}

TEST_F(Panel, APassAsksUpdatesAndDrawsInOrder) {
  const auto b = Make("b", Green);
  Start();
  const Guid idOfB = panel->AddLayer(b);
  Pass();
  a->dirty = true;
  EXPECT_EQ(Pass(), "a.IsDirty b.IsDirty a.Update b.Update a.Draw b.Draw a.IsDirty b.IsDirty");
  EXPECT_TRUE(Shows(Green));

  EXPECT_EQ(panel->ReplaceLayer(idOfA, Make("c", Blue)), a);
  EXPECT_EQ(log->Take(), "a.Release c.Create");
  Step();
  EXPECT_TRUE(Shows(Green));
  panel->RemoveLayer(idOfB);
  Step();
  EXPECT_TRUE(Shows(Blue));
  EXPECT_EQ(panel->LayerCount(), 1U);
}

TEST_F(Panel, ADirtyLayerGetsOneFrameForEachBlankAndTheLoopsTime) {
  platform::testing::ManualClock clock;
  Start();
  display->HoldPresents(true);
  a->alwaysDirty = true;
  for (int frame = 1; frame <= 3; ++frame) {
    clock.Advance(500ms);
    EXPECT_EQ(Pass(), "a.IsDirty a.Update a.Draw");
    EXPECT_EQ(display->PresentCount(), 3 + frame);
    EXPECT_EQ(a->lastSeconds, frame * 0.5);
  }
}

TEST_F(Panel, TheTableSurvivesBadArgumentsAndFailingLayers) {
  Start();
  const auto b = Make("b", Green);
  EXPECT_RAISES(E_INVALIDARG, panel->AddLayer(nullptr));
  EXPECT_RAISES(E_INVALIDARG, panel->ReplaceLayer(idOfA, nullptr));
  EXPECT_RAISES(E_INVALIDARG, panel->ReplaceLayer(NewGuid(), b));
  panel->RemoveLayer(NewGuid());
  EXPECT_EQ(Pass(), "a.IsDirty");

  a->failing = RecordingLayer::Release;
  EXPECT_RAISES(E_FAIL, panel->ReplaceLayer(idOfA, b));
  a->failing = RecordingLayer::None;
  b->failing = RecordingLayer::Create;
  EXPECT_RAISES(E_FAIL, panel->ReplaceLayer(idOfA, b));
  EXPECT_RAISES(E_FAIL, panel->AddLayer(b));
  EXPECT_EQ(panel->LayerCount(), 2U);
  b->failing = RecordingLayer::None;
  EXPECT_EQ(panel->ReplaceLayer(idOfA, b), b);
  Step();
  EXPECT_TRUE(Shows(Green));
}

TEST_F(Panel, ALayerThatIsNotReadySkipsThePassAndUsesUpTheForcedRedraw) {
  Start();
  a->ready = false;
  panel->AddLayer(Make("b", Green));
  EXPECT_EQ(Pass(), "b.Create a.IsDirty b.IsDirty a.Update");
  a->ready = true;
  EXPECT_EQ(Pass(), "a.IsDirty b.IsDirty");
  EXPECT_TRUE(Shows(Red));
}

// Nothing of a layer whose Draw raises is shown, not even what it drew before it raised.
TEST_F(Panel, AFailedDrawLeavesTheLayerOutAndAFailedWaitIsRetried) {
  Start();
  Recolour(Green);
  a->failing = RecordingLayer::Paint;
  const Fault fault(Call::WaitForVBlank, E_FAIL, 2);
  EXPECT_TRUE(Pass().starts_with("a.IsDirty a.Update a.Draw"));
  EXPECT_EQ(fault.Remaining(), 0);
  EXPECT_TRUE(Shows(Transparent));
  a->failing = RecordingLayer::None;
  EXPECT_TRUE(RunUntil([&] { return Shows(Green); }));
}

TEST_F(Panel, ALostDeviceIsReplacedOnceAndTheLoopGoesOn) {
  Start();
  const std::pair<Call, HRESULT> losses[] = {{Call::EndDraw, D2DERR_RECREATE_TARGET},
                                             {Call::Present, DXGI_ERROR_DEVICE_REMOVED},
                                             {Call::Present, DXGI_ERROR_DEVICE_RESET}};
  for (const auto& [call, code] : losses) {
    const Fault fault(call, code);
    Recolour(a->color.load() == Red ? Green : Red);
    EXPECT_EQ(Pass(), "a.IsDirty a.Update a.Draw a.Release a.Create");
    Pass();
    EXPECT_TRUE(Shows(a->color));
  }

  platform::testing::RemoveDevices();
  for (int pass = 0; pass < 3; ++pass) {
    Recolour(Blue);
    display->Tick();
    display->WaitUntilParked();
  }
  log->Take();
  panel->Dispatcher().ProcessEvents();
  EXPECT_EQ(log->Take(), "a.Release a.Create");
  Step();
  EXPECT_TRUE(Shows(Blue));
  EXPECT_TRUE(panel->IsFirstFrameRendered());
}

TEST_F(Panel, TasksOfAStoppedLoopDoNothing) {
  panel->AddLayer(a);
  panel->Parent(display);
  display->WaitUntilParked();
  platform::testing::RemoveDevices();
  Recolour(Blue);
  display->Tick();
  display->WaitUntilParked();
  Application::Current().Suspending().Raise();
  log->Take();
  panel->Dispatcher().ProcessEvents();
  EXPECT_EQ(log->Take(), "");
  EXPECT_FALSE(panel->IsFirstFrameRendered());
}

TEST_F(Panel, FailuresOfTheDeviceEndTheLoopUntilItIsStartedAgain) {
  Start();
  const auto expectEndAndRestart = [&](const std::function<void()>& mend) {
    Recolour(a->color.load() == Red ? Green : Red);
    display->Tick();
    // The loop holds the panel for as long as it runs.
    ASSERT_TRUE(WaitUntil([&] { return panel.use_count() == 1; }));
    EXPECT_FALSE(Shows(a->color));
    mend();
    ASSERT_TRUE(WaitUntil([&] {
      Application::Current().Resuming().Raise();
      return Shows(a->color);
    }));
    display->WaitUntilParked();
  };
  for (const Call call : {Call::EndDraw, Call::Present}) {
    const Fault fault(call, E_OUTOFMEMORY);
    expectEndAndRestart([] {});
  }
}

// The host hears of a layer that cannot be made once, at the call where it first failed; a later
// call that meets the same layer failing again raises nothing for it.
TEST_F(Panel, ALayerThatKeepsFailingIsRaisedOnce) {
  Start();
  const auto b = Make("b", Green);
  b->failing = RecordingLayer::Create;
  EXPECT_RAISES(E_FAIL, panel->AddLayer(b));
  EXPECT_NO_THROW(panel->VideoSupporting(true));
  EXPECT_NO_THROW(panel->VideoSupporting(false));
  Recolour(Blue);
  EXPECT_TRUE(RunUntil([&] { return Shows(Blue); }));
  b->failing = RecordingLayer::None;
  panel->VideoSupporting(true);
  b->failing = RecordingLayer::Create;
  EXPECT_RAISES(E_FAIL, panel->VideoSupporting(false));
}

// A layer that raises from a call of a pass, once or in every pass, is left out of the picture, and
// the loop goes on drawing the layer below it. One that keeps failing is tried again less and less
// often, so that it costs an idle panel a present now and then at the most.
TEST_F(Panel, ALayerThatRaisesInAPassHoldsBackNoOtherLayer) {
  constexpr int Always = std::numeric_limits<int>::max();
  Start();
  const std::pair<RecordingLayer::Operation, int> failures[] = {{RecordingLayer::Dirty, 1},
                                                                {RecordingLayer::Dirty, Always},
                                                                {RecordingLayer::Prepare, 1},
                                                                {RecordingLayer::Prepare, Always},
                                                                {RecordingLayer::Paint, Always}};
  for (const auto& [operation, times] : failures) {
    SCOPED_TRACE(std::to_string(operation) + (times == Always ? " always" : " once"));
    const auto failing = Make("f", Green);
    failing->part = {0.5F, 0, 0.5F, 1};
    failing->failing = operation;
    failing->failuresLeft = times;
    failing->dirty = true;  // As a layer stays whose change cannot be shown.
    const Guid id = panel->AddLayer(failing);
    for (const Color colour : {Blue, Red}) {
      Recolour(colour);
      EXPECT_TRUE(RunUntil([&] { return ShowsAFrame() && Shown().At(50, 50) == colour; }));
    }
    EXPECT_GE(failing->failures, 1);
    if (times == Always) {
      EXPECT_EQ(Shown().At(150, 50), Red);  // Nothing of it shows.
      Step();
      const int presents = display->PresentCount();
      for (int blank = 0; blank < 100; ++blank) Step();
      EXPECT_LE(display->PresentCount() - presents, 8);
      EXPECT_EQ(Shown().At(150, 50), Red);
    } else {
      EXPECT_TRUE(RunUntil([&] { return Shown().At(150, 50) == Green; }));
    }
    panel->RemoveLayer(id);
  }
  EXPECT_TRUE(panel->IsFirstFrameRendered());
  EXPECT_GT(panel.use_count(), 1);  // The loop never ended.
}

// An event of the display that leaves a layer failed raises nothing; the host's next call that
// meets the same failure raises it, once.
TEST_F(Panel, TheHostHearsOfAFailureThatAnEventMetFirst) {
  Start();
  const auto b = Make("b", Green);
  panel->AddLayer(b);
  b->failing = RecordingLayer::Ensure;
  EXPECT_NO_THROW(display->LayoutSize({300, 150}));
  b->failing = RecordingLayer::Create;
  EXPECT_RAISES(E_FAIL, panel->VideoSupporting(true));
  EXPECT_NO_THROW(panel->VideoSupporting(false));
  b->failing = RecordingLayer::None;
  display->LayoutSize({200, 100});
  ASSERT_TRUE(RunUntil([&] { return Shows(Green); }));

  b->failing = RecordingLayer::Create;
  platform::testing::ReplaceAdapter();
  EXPECT_NO_THROW(Application::Current().DisplayContentsInvalidated().Raise());
  EXPECT_RAISES(E_FAIL, panel->VideoSupporting(true));
  b->failing = RecordingLayer::None;
  EXPECT_NO_THROW(panel->VideoSupporting(false));
  EXPECT_TRUE(RunUntil([&] { return Shows(Green); }));
}

TEST_F(Panel, ACollapseDropsTheDeviceAlsoWhenALayerFailsToRelease) {
  Start();
  a->failing = RecordingLayer::Release;
  EXPECT_NO_THROW(panel->Visibility(Visibility::Collapsed));
  EXPECT_FALSE(transit->GetResources()->IsReady());
  EXPECT_FALSE(ShowsAFrame());
  a->failing = RecordingLayer::None;
  panel->Visibility(Visibility::Visible);
  ASSERT_TRUE(RunUntil([&] { return ShowsAFrame() && Shows(Red); }));
}

// A layer whose Update raised once is left out of that pass only, and another layer whose device
// work fails in a resize after it is tried again by the passes.
TEST_F(Panel, AResizeAfterALayerFailedInAPassShowsBothLayers) {
  const auto b = Make("b", Green);
  b->part = {0.5F, 0, 0.5F, 1};
  Start();
  panel->AddLayer(b);
  a->failing = RecordingLayer::Prepare;
  a->failuresLeft = 1;
  Recolour(Blue);
  display->Tick();
  ASSERT_TRUE(WaitUntil([&] { return a->failures == 1; }));
  b->failing = RecordingLayer::Ensure;
  EXPECT_NO_THROW(display->LayoutSize({50, 60}));
  EXPECT_EQ(b->failures, 1);
  ASSERT_TRUE(RunUntil([&] {
    if (!ShowsAFrame()) return false;
    const Picture picture = Shown();
    return picture.Size() == SizeU{50, 60} && picture.At(10, 30) == Blue &&
           picture.At(40, 30) == Green;
  }));
  EXPECT_TRUE(panel->IsFirstFrameRendered());
  EXPECT_GT(panel.use_count(), 1);  // The loop never ended.
}

TEST_F(Panel, FollowsTheSizeAndTheScale) {
  Start();
  display->LayoutSize({50, 60});
  EXPECT_EQ(log->Take(), "a.Ensure");
  Pass();
  EXPECT_TRUE(Shows(Red, {50, 60}));

  display->Scale(2);
  EXPECT_EQ(log->Take(), "a.Ensure");
  Pass();
  EXPECT_TRUE(Shows(Red, {100, 120}));
  EXPECT_EQ(display->LatestFrame().size, (Size{50, 60}));

  const Fault fault(Call::ResizeBuffers, DXGI_ERROR_DEVICE_REMOVED);
  display->LayoutSize({10, 10});
  EXPECT_EQ(log->Take(), "a.Release a.Create");
  Step();
  EXPECT_TRUE(Shows(Red, {20, 20}));
}

TEST_F(Panel, RecoversFromSizesThatItCannotShow) {
  Start();
  const std::function<void()> spoilers[] = {
      [&] {
        display->LayoutSize({0, 0});
      },
      [&] {
        display->LayoutSize({NAN, 100});
      },
      [&] { display->Scale(0); },
      [&] {
        EXPECT_RAISES(E_INVALIDARG, display->LayoutSize({1e9F, 100}));
      },
  };
  for (const auto& spoil : spoilers) {
    spoil();
    EXPECT_FALSE(transit->GetResources()->IsReady());
    display->Tick();
    display->LayoutSize({200, 100});
    display->Scale(1);
    ASSERT_TRUE(RunUntil([&] { return Shows(Red); }));
    EXPECT_TRUE(panel->IsFirstFrameRendered());  // The loop never stopped.
  }
}

TEST_F(Panel, HasNoTargetWhileTheScaleIsNoScaleAtAll) {
  Start();
  for (const float scale : {0.0F, -1.0F, -0.0F, float{NAN}, 1e-12F}) {
    display->Scale(scale);
    display->LayoutSize({300, 100});
    EXPECT_EQ(log->Take().find("Create"), std::string::npos) << scale;
    EXPECT_FALSE(transit->GetResources()->IsReady()) << scale;
    display->Scale(2);
    display->LayoutSize({200, 100});
    ASSERT_TRUE(RunUntil([&] { return Shows(Red, {400, 200}); })) << scale;
    display->Scale(1);
    ASSERT_TRUE(RunUntil([&] { return Shows(Red); })) << scale;
    log->Take();
  }
}

TEST_F(Panel, MovesBetweenDisplaysWhoseSizeAndScaleBothDiffer) {
  panel->VideoSupporting(true);  // At most 4096 pixels a side.
  display->Scale(4);
  Start();
  const auto wide = std::make_shared<HeadlessDisplay>(Size{4000, 10});
  EXPECT_NO_THROW(panel->Parent(wide));
  EXPECT_NO_THROW(panel->Parent(display));
  Step();
  EXPECT_TRUE(Shows(Red, {800, 400}));
}

TEST_F(Panel, MovesToALargerDisplayWithoutAScale) {
  panel->VideoSupporting(true);  // At most 4096 pixels a side.
  display->Scale(4);
  Start();
  for (const float scale : {0.0F, -1.0F, float{NAN}}) {
    // At the old scale of 4 this size would be too many pixels.
    const auto wide = std::make_shared<HeadlessDisplay>(Size{4000, 10}, scale);
    EXPECT_NO_THROW(panel->Parent(wide)) << scale;
    EXPECT_FALSE(transit->GetResources()->IsReady()) << scale;
    EXPECT_NO_THROW(panel->Parent(display)) << scale;
    ASSERT_TRUE(RunUntil([&] { return Shows(Red, {800, 400}); })) << scale;
  }
}

TEST_F(Panel, StaysVisibleWhenAnObserverUndoesTheCollapse) {
  const Subscription observer =
      panel->Observe(DXVSyncPanel::VisibilityProperty(),
                     [&](const auto&) { panel->Visibility(Visibility::Visible); });
  Start();
  panel->Visibility(Visibility::Collapsed);
  ASSERT_TRUE(transit->GetResources()->IsReady());
  Step();
  EXPECT_TRUE(Shows(Red));
}

TEST_F(Panel, HasNoDeviceWhileCollapsed) {
  panel->AddLayer(a);
  panel->Visibility(Visibility::Collapsed);
  panel->Parent(display);
  panel->VideoSupporting(true);
  EXPECT_EQ(log->Take(), "a.Create");
  for (int round = 0; round < 2; ++round) {
    panel->Visibility(Visibility::Visible);
    ASSERT_TRUE(RunUntil([&] { return panel->IsFirstFrameRendered(); }));
    EXPECT_TRUE(Shows(Red));
    panel->Visibility(Visibility::Collapsed);
    EXPECT_TRUE(log->Take().ends_with("a.Release"));
    EXPECT_FALSE(ShowsAFrame() || panel->IsFirstFrameRendered());
  }
  EXPECT_EQ(transit->GetResources()->GetMaxTextureSize(), 4096U);
}

TEST_F(Panel, SuspendingKeepsThePictureAndResumingDrawsThreeFrames) {
  Start();
  Application::Current().Suspending().Raise();
  Recolour(Green);
  display->Tick();
  ASSERT_TRUE(WaitUntil([&] { return panel.use_count() == 1; }));
  EXPECT_EQ(log->Take(), "");
  EXPECT_TRUE(Shows(Red));
  EXPECT_FALSE(panel->IsFirstFrameRendered());

  Application::Current().Resuming().Raise();
  Step();
  EXPECT_EQ(display->PresentCount(), 6);
  EXPECT_TRUE(Shows(Green));
}

TEST_F(Panel, MakesANewDeviceOnlyWhenItHasTo) {
  Start();
  Application::Current().DisplayContentsInvalidated().Raise();
  EXPECT_EQ(log->Take(), "");
  platform::testing::ReplaceAdapter();
  Application::Current().DisplayContentsInvalidated().Raise();
  EXPECT_EQ(log->Take(), "a.Release a.Create");
  panel->VideoSupporting(true);
  EXPECT_EQ(log->Take(), "a.Release a.Create");
  Step();
  EXPECT_TRUE(Shows(Red));
}

TEST_F(Panel, AMoveKeepsItRunningButUnloadingIsFinal) {
  Start();
  const auto other = std::make_shared<HeadlessDisplay>(Size{200, 100});
  panel->Parent(other);
  EXPECT_TRUE(other->LatestFrame().pixels && !ShowsAFrame());
  panel->Parent(display);
  EXPECT_EQ(log->Take(), "");
  Recolour(Green);
  Pass();
  EXPECT_TRUE(Shows(Green));

  panel->Parent(nullptr);
  EXPECT_EQ(log->Take(), "a.Release");
  panel->Parent(display);
  display->LayoutSize({10, 10});
  Application::Current().Resuming().Raise();
  ASSERT_TRUE(RunUntil([&] { return panel.use_count() == 1; }));
  EXPECT_EQ(log->Take(), "");
  EXPECT_FALSE(ShowsAFrame() || panel->IsFirstFrameRendered());
  EXPECT_EQ(panel->LayerCount(), 1U);
}

TEST_F(Panel, AnObserverOfTheFirstFrameMayChangeTheTable) {
  const Subscription observer = panel->Observe(DXVSyncPanel::IsFirstFrameRenderedProperty(),
                                               [&](const auto&) { panel->AddLayer(a); });
  Load();
  Application::Current().Suspending().Raise();
  panel->Dispatcher().ProcessEvents();
  EXPECT_EQ(panel->LayerCount(), 2U);
}

TEST_F(Panel, TheViewScalesAboutItsOriginAndFollowsTheTransition) {
  Start();
  panel->SetTransform(2, 2, 0, 0);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 2, -100, -50}));
  panel->TransformOrigin({0, 0});
  panel->SetTransform(1, 1, 10, 20);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1, 1, 10, 20}));
  EXPECT_EQ(Shown().BoundsOfContent(), (Rect{10, 20, 190, 80}));

  panel->AnimateTransform(3, 5, 0, 0);
  panel->TransitionPoint(0.5);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 3, 5, 10}));
  EXPECT_EQ(panel->AnimateTransform(1, 1, 0, 0), (DXViewTransform{2, 3, 5, 10}));
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 3, 5, 10}));
}

// Not a number never differs from anything, so it would hide the next real change of the view.
TEST_F(Panel, AViewThatIsNotFiniteNeverHidesTheNextOne) {
  Start();
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (const float value : bad) {
    EXPECT_RAISES(E_INVALIDARG, panel->SetTransform(value, value, value, value));
    EXPECT_RAISES(E_INVALIDARG, panel->SetTransform(1, 1, 0, value));
    EXPECT_RAISES(E_INVALIDARG, panel->AnimateTransform(value, 1, 0, 0));
  }
  EXPECT_EQ(Pass(), "a.IsDirty");
  panel->SetTransform(0.5, 0.5, 0, 0);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{0.5, 0.5, 50, 25}));

  // The properties keep what they are given, but the view waits for a finite value.
  EXPECT_EQ(panel->AnimateTransform(3, 3, 0, 0), (DXViewTransform{0.5, 0.5, 0, 0}));
  panel->TransitionPoint(NAN);
  panel->TransformOrigin({INFINITY, 0});
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{0.5, 0.5, 50, 25}));
  panel->TransitionPoint(0.4);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, -50, -25}));
  panel->TransformOrigin({0, 0});
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, 0, 0}));
}

// Finite values can still overflow a float on the way to the view, and give not a number.
TEST_F(Panel, AViewThatOverflowsNeverHidesTheNextOne) {
  Start();
  panel->SetTransform(2, 2, 0, 0);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 2, -100, -50}));
  panel->TransformOrigin({1e38F, 1e38F});  // Far outside the panel: infinite DIPs.
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 2, -100, -50}));
  panel->TransformOrigin({0, 0});
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{2, 2, 0, 0}));

  panel->SetTransform(-3e38F, 1, 0, 0);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{-3e38F, 1, 0, 0}));
  panel->AnimateTransform(3e38F, 1, 0, 0);  // Their distance is infinite.
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{-3e38F, 1, 0, 0}));
  panel->SetTransform(1, 1, 0, 0);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1, 1, 0, 0}));

  panel->AnimateTransform(2, 2, 10, 10);
  panel->TransitionPoint(1e300);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1, 1, 0, 0}));
  panel->TransitionPoint(0.5);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, 5, 5}));
}

TEST_F(Panel, TheInteractionFlagClearsOnceTheViewHasSettled) {
  platform::testing::ManualClock clock;
  Start();
  const auto flagAfter = [&](std::chrono::milliseconds time) {
    clock.Advance(time);
    Step();
    return a->LastParams().flag;
  };
  panel->EndInteraction();
  EXPECT_FALSE(flagAfter(0ms));
  panel->BeginInteraction();
  EXPECT_TRUE(flagAfter(1s));
  panel->EndInteraction();
  EXPECT_TRUE(flagAfter(1s));
  panel->SetTransform(2, 2, 0, 0);
  EXPECT_TRUE(flagAfter(1s));
  EXPECT_TRUE(flagAfter(100ms));
  EXPECT_FALSE(flagAfter(1ms));
}

// Every event that the panel handles, with a layer in the middle that raises from one of its
// calls, once or on every call, and the vertical blank stepped by hand. The event raises nothing
// unless it is the host's own call and met the failure; the layers below and above are drawn at
// the new size; nothing of the failing layer is shown while it cannot be drawn; and it is drawn
// again once its calls work: by the passes alone while it has its objects, after the host's setter
// when it lost them, and after the next sweep in any case.
TEST(PanelWithAFailingLayer, LeavesOnlyThatLayerOutWhicheverCallRaisesInWhicheverEvent) {
  using Operation = RecordingLayer::Operation;
  struct Case {
    TestPanel& view;
    std::shared_ptr<ManualDisplay>& current;
    RecordingLayer& above;
  };
  const struct {
    std::string name;
    std::function<void(Case&)> event;
    std::string sweeps;  // The device operations that the event calls on every layer.
    SizeU pixels;        // The frames' size after it; none after unloading.
  } events[] = {
      {"load", [](Case& c) { c.view.panel->Parent(c.view.display); }, "Release Create", {200, 100}},
      {"unload", [](Case& c) { c.view.panel->Parent(nullptr); }, "Release", {}},
      {"resize",
       [](Case& c) {
         c.current->LayoutSize({300, 150});
       },
       "Ensure",
       {300, 150}},
      {"scale", [](Case& c) { c.current->Scale(2); }, "Ensure", {400, 200}},
      {"move",
       [](Case& c) {
         c.current = std::make_shared<ManualDisplay>(Size{240, 120});
         c.view.panel->Parent(c.current);
       },
       "Ensure",
       {240, 120}},
      {"visibility",
       [](Case& c) {
         c.view.panel->Visibility(Visibility::Collapsed);
         c.view.panel->Visibility(Visibility::Visible);
       },
       "Release Create",
       {200, 100}},
      {"device loss",
       [](Case& c) {
         platform::testing::RemoveDevices();
         c.above.dirty = true;
         c.view.Step();  // The loop meets the loss, and the panel replaces the device.
       },
       "Release Create",
       {200, 100}},
      {"video", [](Case& c) { c.view.panel->VideoSupporting(true); }, "Release Create", {200, 100}},
      {"adapter",
       [](Case&) {
         platform::testing::ReplaceAdapter();
         Application::Current().DisplayContentsInvalidated().Raise();
       },
       "Release Create",
       {200, 100}},
  };
  const struct {
    Operation operation;
    std::string name;
    bool inPasses;  // Called by the loop rather than by the event.
  } operations[] = {
      {RecordingLayer::Release, "Release", false}, {RecordingLayer::Create, "Create", false},
      {RecordingLayer::Ensure, "Ensure", false},   {RecordingLayer::Dirty, "IsDirty", true},
      {RecordingLayer::Prepare, "Update", true},   {RecordingLayer::Paint, "Draw", true}};

  for (const auto& [name, event, sweeps, pixels] : events) {
    for (const auto& [operation, operationName, inPasses] : operations) {
      for (const bool always : {false, true}) {
        SCOPED_TRACE(name + ", " + operationName +
                     (always ? " failing on every call" : " failing once"));
        TestPanel view;
        std::shared_ptr<ManualDisplay> current = view.display;
        const auto make = [&](Color color, float left) {
          auto layer = std::make_shared<RecordingLayer>(view.transit, color);
          layer->part = {left, 0, 1.0F / 3, 1};
          view.panel->AddLayer(layer);
          return layer;
        };
        const auto below = make(Red, 0);
        const auto failing = make(Green, 1.0F / 3);
        const auto above = make(Blue, 2.0F / 3);
        // The panel's display: its frames show the three thirds, with the middle one when asked.
        const auto shows = [&](SizeU size, bool middle) {
          const Frame frame = current->LatestFrame();
          if (!frame.pixels) return false;
          const Picture picture(*frame.pixels);
          const auto at = [&](std::uint32_t sixths) {
            return picture.At(static_cast<int>(size.width * sixths / 6), size.height / 2);
          };
          return picture.Size() == size && at(1) == Red &&
                 at(3) == (middle ? Green : Transparent) && at(5) == Blue;
        };
        // One vertical blank, with something for the loop to draw so that it calls every layer;
        // it ends when the loop waits again.
        const auto blank = [&] {
          below->dirty = true;
          current->Tick();
          view.display->Tick();  // A loop may still wait for the display that it has left.
          (void)WaitUntil([&] { return current->IsParked() || view.display->IsParked(); });
          view.panel->Dispatcher().ProcessEvents();
        };
        // Whether the frames show it within a few blanks.
        const auto drawsWithin = [&](SizeU size, bool middle) {
          int blanks = 0;
          return WaitUntil([&] {
                   if (shows(size, middle)) return true;
                   blank();
                   ++blanks;
                   return false;
                 }) &&
                 blanks <= 4;
        };
        if (name != "load") {
          view.Load();
          ASSERT_TRUE(drawsWithin({200, 100}, true));
        }

        failing->failing = operation;
        failing->failuresLeft = always ? std::numeric_limits<int>::max() : 1;
        Case c{view, current, *above};
        const bool calledByEvent = !inPasses && sweeps.find(operationName) != std::string::npos;
        const bool called = calledByEvent || (inPasses && pixels.width != 0);
        // Without the objects that its failed creation did not make, it cannot draw.
        const bool lostObjects = operation == RecordingLayer::Create && calledByEvent;
        // Only the host's own call hears of a layer that the call leaves without its objects.
        if (name == "video" && lostObjects) {
          EXPECT_RAISES(E_FAIL, event(c));
        } else {
          EXPECT_NO_THROW(event(c));
        }
        if (pixels.width == 0) {
          EXPECT_EQ(failing->failures, called ? 1 : 0);
          EXPECT_FALSE(view.transit->GetResources()->IsReady());
          EXPECT_FALSE(view.display->LatestFrame().pixels);
          continue;
        }

        if (always && (inPasses || lostObjects)) {
          // It stays out while it fails, however often it is tried again.
          EXPECT_NO_THROW(EXPECT_TRUE(drawsWithin(pixels, false)));
          const int before = failing->failures;
          int blanks = 0;
          EXPECT_NO_THROW(EXPECT_TRUE(WaitUntil([&] {
            EXPECT_TRUE(shows(pixels, false));
            if (failing->failures >= before + (inPasses ? 3 : 0) && blanks >= 8) return true;
            blank();
            ++blanks;
            return false;
          })));
        } else if (!lostObjects) {
          // Tried again by the passes, it is back at once.
          EXPECT_NO_THROW(EXPECT_TRUE(drawsWithin(pixels, true)));
        } else {
          EXPECT_NO_THROW(EXPECT_TRUE(drawsWithin(pixels, false)));
        }
        if (always) {
          EXPECT_GE(failing->failures, called ? 1 : 0);
        } else {
          EXPECT_EQ(failing->failures, called ? 1 : 0);
        }

        if (always && operation != RecordingLayer::Paint) {
          // It asks for a redraw while it still fails, as a layer does whose change its failing
          // call kept from the screen; the setter below cannot make it any dirtier. (Whether a
          // layer whose Draw raised is back only a frame can show, so that one is tried on its
          // own schedule.)
          failing->dirty = true;
          blank();
          blank();
          EXPECT_TRUE(shows(pixels, !inPasses && !lostObjects));
        }
        failing->failing = RecordingLayer::None;
        if (always) {
          // The host mends it with a setter, and no other event is needed.
          failing->SetColor(Green);
          EXPECT_NO_THROW(EXPECT_TRUE(drawsWithin(pixels, true)));
        }
        // The next sweep makes it anew, or keeps it.
        EXPECT_NO_THROW(current->LayoutSize({160, 80}));
        const float scale = current->Scale();
        EXPECT_NO_THROW(EXPECT_TRUE(drawsWithin(
            {static_cast<std::uint32_t>(160 * scale), static_cast<std::uint32_t>(80 * scale)},
            true)));
      }
    }
  }
}

TEST(PanelStress, ChangesRaceWithALoopThatAlwaysDraws) {
  const auto display = std::make_shared<HeadlessDisplay>(Size{300, 300}, 1, 2000);
  const auto panel = DXVSyncPanel::CreateInstance();
  const auto make = [&](Color color) {
    auto layer = std::make_shared<RecordingLayer>(panel->GetResourceTransit(), color);
    layer->alwaysDirty = true;
    return layer;
  };
  const Guid bottom = panel->AddLayer(make(Red));
  panel->Parent(display);
  Guid top;
  std::mt19937 random(7);
  const auto extent = [&] { return static_cast<float>(random() % 5 * 100); };
  const std::function<void()> changes[] = {
      [&] { panel->RemoveLayer(std::exchange(top, panel->AddLayer(make(Blue)))); },
      [&] { panel->ReplaceLayer(bottom, make(Red)); },
      [&] {
        display->LayoutSize({extent(), extent()});
      },
      [&] { panel->Visibility(random() % 4 == 0 ? Visibility::Collapsed : Visibility::Visible); },
      [&] { panel->SetTransform(1, 1, extent(), 0); },
      [&] { Application::Current().Suspending().Raise(); },
      [&] { Application::Current().Resuming().Raise(); },
      [&] { platform::testing::RemoveDevices(); },
      [&] { (void)panel->Dispatcher().RunUntil([] { return false; }, 1ms); },
  };
  // What any thread may ask while the table and the target change.
  const auto resources = panel->GetResourceTransit()->GetResources();
  std::jthread observer([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      (void)panel->LayerCount();
      if (resources->IsReady()) (void)(resources->GetWidth() * resources->GetHeight());
      (void)resources->GetMaxTextureSize();
    }
  });
  for (int i = 0; i < 1500; ++i) changes[random() % std::size(changes)]();
  observer.request_stop();

  panel->RemoveLayer(top);
  panel->SetTransform(1, 1, 0, 0);
  panel->Visibility(Visibility::Visible);
  display->LayoutSize({33, 33});
  EXPECT_TRUE(WaitUntil([&] {
    const Frame frame = display->LatestFrame();
    return frame.pixels && Picture(*frame.pixels).CountPixels(Red) == 33 * 33;
  }));
  panel->Parent(nullptr);
}

TEST(PanelDeathTest, TheProcessExitsCleanlyWhileAPanelRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto exitWhileDrawing = [] {
    const auto panel = DXVSyncPanel::CreateInstance();
    const auto layer = std::make_shared<RecordingLayer>(panel->GetResourceTransit(), Red);
    layer->alwaysDirty = true;
    panel->AddLayer(layer);
    panel->Parent(std::make_shared<HeadlessDisplay>(Size{800, 600}));
    std::exit(WaitUntil([&] { return panel->IsFirstFrameRendered(); }) ? 0 : 1);
  };
  EXPECT_EXIT(exitWhileDrawing(), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace VemraDX::test
