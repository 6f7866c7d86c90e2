#include "vemra/core/LayerTable.h"

#include <functional>

#include "support/Expect.h"
#include "support/Picture.h"
#include "support/RecordingLayer.h"
#include "vemra/core/DXVSyncPanel.h"

namespace VemraDX::test {
namespace {

// Whichever layers fail to release, a cleared table holds none of them, each was released once in
// drawing order, and the failure of the lowest failing one is raised.
TEST(LayerTable, ClearReleasesEveryLayerAndRaisesTheFirstFailure) {
  // An unloaded panel's resources: the table itself needs no target.
  const auto transit = DXVSyncPanel::CreateInstance()->GetResourceTransit();
  const std::vector<int> failingCases[] = {{}, {1}, {0}, {2}, {0, 2}};
  const HRESULT codes[] = {E_ACCESSDENIED, E_NOT_VALID_STATE, E_POINTER};
  for (const auto& failing : failingCases) {
    const std::string what = "failing: " + ::testing::PrintToString(failing);
    const auto log = std::make_shared<CallLog>();
    bool redraw = false;
    LayerTable table(redraw);
    std::vector<std::shared_ptr<RecordingLayer>> layers;
    std::vector<Guid> ids;
    for (const char* name : {"a", "b", "c"}) {
      layers.push_back(std::make_shared<RecordingLayer>(transit, Red, name, log));
      ids.push_back(table.Add(layers.back()));
    }
    for (const int index : failing) {
      layers[index]->failing = RecordingLayer::Release;
      layers[index]->failure = codes[index];
    }
    log->Take();
    redraw = false;

    EXPECT_RAISES(failing.empty() ? S_OK : codes[failing.front()], table.Clear()) << what;
    EXPECT_EQ(log->Take(), "a.Release b.Release c.Release") << what;
    EXPECT_EQ(table.Count(), 0U) << what;
    for (const Guid& id : ids) EXPECT_EQ(table.IndexOf(id), -1) << what;
    // The table keeps no reference to any of them.
    for (const auto& layer : layers) EXPECT_EQ(layer.use_count(), 1) << what;
    EXPECT_TRUE(redraw) << what;

    // Nothing is left to release, and the table takes layers again.
    table.Clear();
    EXPECT_EQ(log->Take(), "") << what;
    layers[1]->failing = RecordingLayer::None;
    EXPECT_EQ(table.IndexOf(table.Add(layers[1])), 0) << what;
    EXPECT_EQ(table.Count(), 1U) << what;
  }
}

// A holder makes, fits or drops the objects of all its layers at once. One layer that fails must
// not leave those above it without objects, nor keep the others from being drawn: it is noted, it
// is passed over until a later sweep makes it anew, and the holder decides whether to raise it.
TEST(LayerTable, ASweepReachesEveryLayerAndNotesTheOnesThatFail) {
  const auto transit = DXVSyncPanel::CreateInstance()->GetResourceTransit();
  const struct {
    RecordingLayer::Operation operation;
    void (LayerTable::*sweep)();
    std::string name;
  } sweeps[] = {{RecordingLayer::Release, &LayerTable::ReleaseAll, "Release"},
                {RecordingLayer::Create, &LayerTable::CreateAll, "Create"},
                {RecordingLayer::Ensure, &LayerTable::EnsureAll, "Ensure"}};
  for (const auto& [operation, sweep, name] : sweeps) {
    const auto log = std::make_shared<CallLog>();
    bool redraw = false;
    LayerTable table(redraw);
    std::vector<std::shared_ptr<RecordingLayer>> layers;
    for (const char* layerName : {"a", "b", "c"}) {
      layers.push_back(std::make_shared<RecordingLayer>(transit, Red, layerName, log));
      table.Add(layers.back());
    }
    layers[0]->failing = layers[2]->failing = operation;
    layers[0]->failure = E_ACCESSDENIED;
    layers[2]->failure = E_POINTER;
    log->Take();

    EXPECT_NO_THROW(std::invoke(sweep, table)) << name;
    EXPECT_EQ(log->Take(), "a." + name + " b." + name + " c." + name);
    (void)table.Update({});
    EXPECT_EQ(log->Take(), "b.Update") << name;
    EXPECT_RAISES(E_ACCESSDENIED, std::rethrow_exception(table.TakeNewFailure())) << name;
    EXPECT_EQ(table.TakeNewFailure(), nullptr) << name;

    // Failed layers are made anew by the next sweep that makes or fits objects.
    layers[0]->failing = layers[2]->failing = RecordingLayer::None;
    table.EnsureAll();
    EXPECT_EQ(log->Take(), "a.Create b.Ensure c.Create") << name;
    EXPECT_EQ(table.TakeNewFailure(), nullptr) << name;
    (void)table.Update({});
    EXPECT_EQ(log->Take(), "a.Update") << name;  // Without a target it is not ready.
    EXPECT_EQ(table.Count(), 3U) << name;
  }
}

TEST(LayerTable, AFailureThatTheSameWorkMendsIsNotReported) {
  const auto transit = DXVSyncPanel::CreateInstance()->GetResourceTransit();
  const auto log = std::make_shared<CallLog>();
  bool redraw = false;
  LayerTable table(redraw);
  const auto layer = std::make_shared<RecordingLayer>(transit, Red, "a", log);
  layer->failing = RecordingLayer::Create;
  EXPECT_RAISES(E_FAIL, table.Add(layer));
  EXPECT_EQ(table.TakeNewFailure(), nullptr);  // Add raised it already.

  layer->failing = RecordingLayer::Release;
  table.ReleaseAll();
  layer->failing = RecordingLayer::None;
  table.CreateAll();
  EXPECT_EQ(log->Take(), "a.Create a.Release a.Create");
  EXPECT_EQ(table.TakeNewFailure(), nullptr);
  (void)table.Update({});
  EXPECT_EQ(log->Take(), "a.Update");
}

}  // namespace
}  // namespace VemraDX::test
