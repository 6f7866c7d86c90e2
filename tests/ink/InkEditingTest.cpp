/*
 * Checks how an ink layer takes input, keeps its history, merges data sets and deals with its data
 * source, all on an offscreen renderer without a panel. The fixture joins a renderer, a layer and
 * a store. The store remembers the last call made to it and accepts, declines or fails as the test
 * sets it, which decides whether a finished stroke is committed, stays pending or raises an error.
 * Across the tests, an edit is made first and reported afterwards, so it stands even when the
 * report fails.
 */
#include <thread>

#include "ink/InkSupport.h"

namespace VemraDX::test {
namespace {

using Call = Store::Call;

struct Offscreen {
  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(200, 100);
  const std::shared_ptr<DXResourceTransit> transit = renderer->GetResourceTransit();
};

// The order of the bases matters: Offscreen has to be built before TestInk, whose constructor
// receives its transit.
class InkEditing : public ::testing::Test, public Offscreen, public TestInk {
 protected:
  InkEditing() : TestInk(transit) {
    renderer->AddLayer(ink);
    ink->SetDataSource(store);
  }

  // Writes the flags in a fixed order: "ure" when all are set, and an empty string when the layer
  // can do nothing.
  std::string EditState() const {
    return std::string(ink->CanUndo() ? "u" : "") + (ink->CanRedo() ? "r" : "") +
           (ink->CanErase() ? "e" : "");
  }

  // Only a committed object is taken out by a data set.
  bool RemovesAsCommitted(const Stroke& stroke) {
    // This changes the layer: when the answer is true, the stroke is gone afterwards.
    ink->LoadDataSet(DataSet({.removed = {stroke->Id()}}));
    return std::ranges::count(Content(), stroke) == 0;
  }

  Picture Shown() const { return Picture::Of(*renderer); }

  const std::shared_ptr<Store> store = std::make_shared<Store>();
};

TEST_F(InkEditing, NothingWorksWithoutACanvas) {
  const auto fresh = DXInkLayer::CreateInstance(transit, DXViewportOrder::CreateInstance({2, 1}));
  renderer->AddLayer(fresh);
  EXPECT_LT(fresh->CanvasSize().Width, 0);
  // No data set at all and one with a negative side both leave the layer without a canvas.
  for (const auto& dataSet : {std::shared_ptr<IInkObjectDataSet>(), DataSet({.canvas = {5, -1}})}) {
    fresh->LoadDataSet(dataSet);
    fresh->BeginLineStroke(Red, 5);
    EXPECT_EQ(fresh->AddPoint({1, 1, 1}, 0), 0);
    fresh->EndStroke();
    EXPECT_FALSE(fresh->CanUndo());
    EXPECT_RAISES(E_FAIL, Shown());
  }
}

TEST_F(InkEditing, InputGoesFromTheTargetThroughTheBaseSizeIntoTheCanvas) {
  // The square lies at x = 50 to 150 in the target, and y = 100 to 500 in the canvas.
  TestInk square(transit, DXViewportOrder::CreateInstance({10, 10}));
  square.ink->LoadDataSet(DataSet({.canvas = {400, 600}}));
  square.ink->BeginLineStroke(Red, 40);
  const auto input = Vector<DXInkPoint>::CreateInstance(
      {{60, 25, 0}, {80, 25, 1}, {89, 25, 2}, {100, 25, 3}, {120, 25, 4}});
  // With a least distance of 10 in the target, the point at 89 is passed over, being only 9 from
  // 80. The four others map to x = 40, 120, 200 and 280 in the canvas, at 4 units to the pixel,
  // and the stroke holds the middles between neighbours: 80, 160 and 240.
  EXPECT_EQ(square.ink->AddPoints(input, 10), 3);
  EXPECT_EQ(square.ink->AddPoints(nullptr, 10), 0);
  square.ink->EndStroke();
  EXPECT_EQ(PointsOf(square.Content().back()), (Path{{80, 200}, {160, 200}, {240, 200}}));
  renderer->AddLayer(square.ink);
  EXPECT_EQ(Shown().At(85, 25), Red);
}

TEST_F(InkEditing, NoPointIsTakenWhileTheTargetOrTheCanvasHasNoArea) {
  TestInk unplaced(DXVSyncPanel::CreateInstance()->GetResourceTransit());
  EXPECT_EQ(PointsOf(unplaced.DrawRow()), Path{});
  // A canvas of size zero is accepted, unlike a negative one: strokes can be begun on it, but they
  // hold no points, and rendering gives an empty picture instead of an error.
  ink->LoadDataSet(DataSet({.objects = {Line(Red, {{9, 9}})}, .canvas = {0, 0}}));
  EXPECT_EQ(PointsOf(DrawRow()), Path{});
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});
}

TEST_F(InkEditing, UndoAndRedoAreReportedAndRenewIds) {
  std::string states;
  const auto watch = ink->Changed().Subscribe([&](const auto& sender, const auto&) {
    EXPECT_EQ(sender, ink);
    states += EditState() + std::to_string(Content().size()) + " ";
  });
  const Stroke a = DrawRow();
  const Stroke b = DrawRow();
  // A copy of the Id is kept, because redoing gives the same stroke object a new one.
  const Guid firstId = b->Id();
  EXPECT_EQ(store->lastCall, (Call{"added", {firstId}}));
  ink->Undo();
  EXPECT_EQ(store->lastCall, (Call{"removed", {firstId}}));
  ink->Undo();
  ink->Undo();
  ink->Redo();
  EXPECT_EQ(Content(), Strokes{a});
  ink->Redo();
  EXPECT_NE(b->Id(), firstId);
  EXPECT_EQ(store->lastCall, (Call{"restored", {b->Id()}}));
  ink->Undo();
  const Stroke c = DrawRow();
  // Drawing c has discarded what could be redone, so this does nothing.
  ink->Redo();
  EXPECT_EQ(Content(), (Strokes{a, c}));
  // Changed comes when one of the flags changes, not after each edit. Drawing b leaves them at
  // "ue" and adds no entry, and neither do the third Undo and the last Redo, which find nothing to
  // do.
  EXPECT_EQ(states, "ue1 ure1 r0 ure1 ue2 ure1 ue2 ");
}

TEST_F(InkEditing, EraseAllIsUndoneUnderNewIdsAndSparesAStrokeInProgress) {
  const Stroke base = Line();
  ink->LoadDataSet(DataSet({.base = {base}}));
  store->answer = Store::Decline;
  const Stroke pending = DrawRow();
  store->answer = Store::Accept;
  const Stroke committed = DrawRow();
  const Guid baseId = base->Id();

  ink->EraseAll();
  // The base object is erased too but not reported, and the committed stroke comes before the
  // pending one although it was drawn later.
  EXPECT_EQ(store->lastCall, (Call{"cleared", {committed->Id(), pending->Id()}}));
  EXPECT_EQ(EditState(), "u");
  // With nothing left to erase, this adds no step to the history, so a single Undo brings all
  // three back.
  ink->EraseAll();
  ink->Undo();
  EXPECT_EQ(Content(), (Strokes{base, committed, pending}));
  EXPECT_NE(base->Id(), baseId);
  // Undo has brought the base object back as a committed one, so a data set's removal now takes it
  // out.
  EXPECT_TRUE(RemovesAsCommitted(base));

  ink->BeginPenStroke(Red, 5);
  ink->Redo();
  // Repeating the erasure by Redo reaches the store as "removed", where the first time it was
  // "cleared".
  EXPECT_EQ(store->lastCall.first, "removed");
  ink->BeginBrushStroke(Red, 5);
  // Beginning the brush ends the pen stroke, which is the one left: the repeated erasure did not
  // touch it.
  EXPECT_EQ(Content().size(), 1U);
}

TEST_F(InkEditing, ADeclinedStrokeStaysOnTopUntilADataSetListsIt) {
  store->answer = Store::Decline;
  const Stroke stroke = DrawRow();
  const Stroke other = Line();
  ink->LoadDataSet(DataSet({.objects = {other}}));
  EXPECT_EQ(Content(), (Strokes{other, stroke}));
  EXPECT_FALSE(RemovesAsCommitted(stroke));
  // Listing the stroke commits it and moves it to its listed place beneath the other. The layer
  // keeps its own object instead of the restored copy, as the comparison of pointers shows.
  ink->LoadDataSet(DataSet({.objects = {Restored(stroke), other}}));
  EXPECT_EQ(Content(), (Strokes{stroke, other}));
  EXPECT_TRUE(RemovesAsCommitted(stroke));
}

TEST_F(InkEditing, AnUndoneStrokeIsNotLoadedAgainUntilTheStoreHasRemovedIt) {
  const Stroke stored = Restored(DrawRow());
  ink->Undo();
  // Here the object is still held back, as it was undone. The removal in the same data set settles
  // that, so the next one that lists it brings it in.
  ink->LoadDataSet(DataSet({.objects = {stored}, .removed = {stored->Id()}}));
  EXPECT_EQ(Content(), Strokes{});
  ink->LoadDataSet(DataSet({.objects = {stored}}));
  EXPECT_EQ(Content(), Strokes{stored});
}

TEST_F(InkEditing, LoadingMergesAndSkipsForeignObjects) {
  struct Foreign final : IInkObject {
    Guid Id() const override { return {}; }
    InkObjectKind Kind() const override { return InkObjectKind::ConstantWidthStroke; }
    Stroke Clone() const override { return nullptr; }
  };
  const Stroke base = Line();
  const Stroke object = Line();
  // The foreign object claims to be a stroke by its Kind, yet it is left out: the layer does not
  // go by that value alone.
  ink->LoadDataSet(DataSet({.objects = {object, std::make_shared<Foreign>()}}));
  ink->LoadDataSet(DataSet({.base = {base}, .removed = {base->Id()}}));
  // The base goes beneath the object that was loaded earlier, and naming it among the removals has
  // not taken it out.
  EXPECT_EQ(Content(), (Strokes{base, object}));
  EXPECT_EQ(EditState(), "e");
  // Clearing the base drops the old one and also the base that this data set brings along.
  ink->LoadDataSet(DataSet({.base = {Line()}, .clearBase = true}));
  EXPECT_EQ(Content(), Strokes{object});
  EXPECT_RAISES(E_INVALIDARG, ink->LoadDataSet(DataSet({.objects = {nullptr}})));

  // Rendering first leaves the layer with nothing to draw, so IsDirty afterwards tells about the
  // load of a mere version.
  Shown();
  ink->LoadDataSet(DataSet({.version = 77}));
  EXPECT_FALSE(ink->IsDirty(0));
  const auto snapshot = ink->GetDataSet();
  EXPECT_EQ(ink->Version(), 77);
  EXPECT_EQ(snapshot->Version(), 77);
  EXPECT_EQ(snapshot->BaseVersion(), -1);
  EXPECT_EQ(snapshot->CanvasSize(), TestCanvas);
}

TEST_F(InkEditing, ReplacingAnIdShowsWhatWasLoadedWithIt) {
  for (const auto member : {&DataSetContent::base, &DataSetContent::objects}) {
    const auto load = [&](Strokes strokes) {
      DataSetContent content;
      content.*member = std::move(strokes);
      ink->LoadDataSet(DataSet(content));
      return Shown();
    };
    const Stroke a = Line(Red, {{100, 100}}, 90);
    ink->EraseAll();
    load({a, Line(Green, {{300, 100}}, 90)});
    // The second load brings Blue together with a, which the layer already holds. Replacing a must
    // not keep Blue from being drawn in the middle of the target.
    EXPECT_EQ(load({Line(Blue, {{768, 384}}, 90), a}).At(100, 50), Blue);
  }
}

// A translucent dot that is held twice shows darker.
TEST_F(InkEditing, NoStrokeIsEverHeldTwice) {
  // Black has the same values premultiplied or not, so the tint can be compared directly with a
  // pixel. Held twice, it would read about 192 in alpha.
  constexpr Color Tint{128, 0, 0, 0};
  const Stroke dot = Line(Tint, {{768, 384}}, 90);
  const auto expectOnce = [&](const char* after) { EXPECT_EQ(Shown().At(100, 50), Tint) << after; };

  ink->LoadDataSet(DataSet({.base = {dot}}));
  ink->LoadDataSet(ink->GetDataSet());
  expectOnce("loading the layer's own snapshot");

  store->answer = Store::Fail;
  // The erasure is made although the store fails, and it can be undone like any other.
  EXPECT_RAISES(E_ACCESSDENIED, ink->EraseAll());
  EXPECT_EQ(Shown().At(100, 50), Transparent);
  store->answer = Store::Accept;
  ink->Undo();
  expectOnce("undoing a failed erase-all");

  ink->EraseAll();
  ink->LoadDataSet(DataSet({.base = {dot}}));
  ink->Undo();
  expectOnce("restoring what had been loaded again");

  const auto copy = std::dynamic_pointer_cast<DXInkLayer>(
      ink->CreateLayer(transit, DXViewportOrder::CreateInstance({2, 1})));
  copy->EraseAll();
  // Both layers share the stroke object, so the copy's Undo changes its Id behind the first
  // layer's back. Redo and Undo there still have to find it and hold it once.
  copy->Undo();
  ink->Redo();
  ink->Undo();
  expectOnce("a new Id from another layer");
}

TEST_F(InkEditing, WhatWasDoneBeforeTheHostFailedIsShown) {
  store->answer = Store::Fail;
  ink->BeginLineStroke(Red, 80);
  Shown();
  // The points that were handed over before the iterable failed are kept and drawn.
  EXPECT_RAISES(E_ACCESSDENIED,
                ink->AddPoints(std::make_shared<FailingIterable<DXInkPoint>>(
                                   std::vector<DXInkPoint>{{0, 50, 1}, {99, 50, 2}, {199, 50, 3}}),
                               0));
  EXPECT_EQ(Shown().At(100, 50), Red);
  // Beginning a stroke first ends the red one, and the store's failure comes out at that point.
  // The blue stroke is never begun, so the next Move takes no points.
  EXPECT_RAISES(E_ACCESSDENIED, ink->BeginLineStroke(Blue, 80));
  EXPECT_EQ(Move({{0, 9}, {50, 9}, {99, 9}}), 0);
  EXPECT_RAISES(E_ACCESSDENIED, ink->Undo());
  EXPECT_EQ(Shown().At(100, 50), Transparent);
  EXPECT_RAISES(E_ACCESSDENIED, ink->Redo());
  EXPECT_EQ(Shown().At(100, 50), Red);
  EXPECT_RAISES(
      E_ACCESSDENIED,
      ink->LoadDataSet(DataSet({.objects = {Line(Blue, {{0, 0}}, 90)}, .failAfterObjects = true})));
  EXPECT_EQ(Shown().At(1, 1), Blue);
}

TEST_F(InkEditing, ACallbackThatCallsBackInGetsAnException) {
  store->duringCall = [&] { ink->Undo(); };
  // The Undo inside the store's callback is refused, and its exception travels back through the
  // callback to DrawRow. The stroke itself stays.
  EXPECT_RAISES(E_POSSIBLE_DEADLOCK, DrawRow());
  EXPECT_EQ(Content().size(), 1U);
}

TEST_F(InkEditing, ASourceIsFollowedUntilItIsDetachedOrRefused) {
  struct WithoutCallback final : IInkDataSource {
    std::shared_ptr<IInkObjectDataSet> DataSet() override { return nullptr; }
    ObjectEvent& DataSetChanged() override { return changed; }
    ObjectEvent changed;
  };
  const auto versionAfterPublishing = [&](std::int64_t version) {
    store->dataSet = DataSet({.version = version});
    store->DataSetChanged().Raise(nullptr, nullptr);
    return ink->Version();
  };
  EXPECT_EQ(versionAfterPublishing(5), 5);
  EXPECT_EQ(ink->DetachDataSource(), store);
  EXPECT_EQ(versionAfterPublishing(6), 5);
  ink->SetDataSource(store);
  // Setting a source loads its current data set at once, without waiting for the event.
  EXPECT_EQ(ink->Version(), 6);

  EXPECT_RAISES(E_NOINTERFACE, ink->SetDataSource(std::make_shared<WithoutCallback>()));
  // The refused source is not kept, and the earlier one has been let go as well: the layer has no
  // source now and stays at version 6.
  EXPECT_EQ(ink->DetachDataSource(), nullptr);
  EXPECT_EQ(versionAfterPublishing(7), 6);
  EXPECT_FALSE(RemovesAsCommitted(DrawRow()));
  EXPECT_EQ(store->lastCall, Call{});

  std::weak_ptr<DXInkLayer> dropped;
  {
    const TestInk other(transit);
    other.ink->SetDataSource(store);
    dropped = other.ink;
  }
  // The subscription to the source does not keep the layer alive, and raising the event once more
  // has to pass over the layer that is gone.
  EXPECT_TRUE(dropped.expired());
  versionAfterPublishing(8);
}

TEST_F(InkEditing, ACopyCommitsAllTheInkAndHasNoHistory) {
  store->answer = Store::Decline;
  const Stroke stroke = DrawRow();
  const Offscreen other;
  const auto copy = std::dynamic_pointer_cast<DXInkLayer>(
      ink->CreateLayer(other.transit, DXViewportOrder::CreateInstance({2, 1})));
  other.renderer->AddLayer(copy);
  EXPECT_TRUE(LooksLike(Picture::Of(*other.renderer), Shown()));
  EXPECT_FALSE(copy->CanUndo());
  // The declined stroke counts as committed in the copy, so the removal takes it out and leaves
  // nothing to erase.
  copy->LoadDataSet(DataSet({.removed = {stroke->Id()}}));
  EXPECT_FALSE(copy->CanErase());
}

TEST_F(InkEditing, AnEditOnAnotherThreadIsMadeAndThenRefused) {
  DrawRow();
  std::thread([&] { EXPECT_RAISES(RPC_E_WRONG_THREAD, ink->Undo()); }).join();
  EXPECT_EQ(Content(), Strokes{});
  ink->EndStroke();
  // The refused Undo emptied the layer but left the flags as they were before it, and ending no
  // stroke does not change them. The next Undo finds nothing to undo and brings them up to date.
  EXPECT_EQ(EditState(), "ue");
  ink->Undo();
  EXPECT_EQ(EditState(), "r");
}

}  // namespace
}  // namespace VemraDX::test
