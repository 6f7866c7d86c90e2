#include "vemra/core/DXViewTransformManager.h"

#include <cfloat>

#include "support/RecordingLayer.h"
#include "support/TestPanel.h"

namespace VemraDX::test {
namespace {

// A progress far outside 0 to 1 overflows a float. A transition started from such a view would
// never be finite again, so the view stays where the last finite progress put it.
TEST(ViewTransformManager, AProgressAtWhichTheViewOverflowsIsIgnored) {
  for (const double progress : {1e300, -1e300, 1e39, DBL_MAX}) {
    DXViewTransformManager manager;
    manager.AnimateTransform(2, 2, 10, 10);
    manager.SetProgress(0.5);
    manager.SetProgress(progress);
    EXPECT_EQ(manager.GetTransformState().progress, 0.5) << progress;
    EXPECT_EQ(manager.AnimateTransform(0.5, 0.5, 0, 0), (DXViewTransform{1.5, 1.5, 5, 5}))
        << progress;
    manager.SetProgress(1);
    EXPECT_EQ(manager.GetTransformState().Current(), (DXViewTransform{0.5, 0.5, 0, 0})) << progress;
  }
}

// Two floats can be further apart than any float: the way between them is still finite.
TEST(ViewTransformManager, ATransitionBetweenTheFarthestScalesStaysFinite) {
  DXViewTransformManager manager;
  manager.SetTransform(-FLT_MAX, 1, 0, 0);
  EXPECT_EQ(manager.AnimateTransform(FLT_MAX, 1, 0, 0), (DXViewTransform{-FLT_MAX, 1, 0, 0}));
  EXPECT_EQ(manager.GetTransformState().Current(), (DXViewTransform{-FLT_MAX, 1, 0, 0}));
  manager.SetProgress(0.5);
  EXPECT_EQ(manager.AnimateTransform(1, 1, 0, 0), (DXViewTransform{0, 1, 0, 0}));
  manager.SetProgress(1);
  EXPECT_EQ(manager.GetTransformState().Current(), (DXViewTransform{1, 1, 0, 0}));
}

class ViewTransformOnAPanel : public PanelFixture {
 protected:
  ViewTransformOnAPanel() {
    panel->AddLayer(layer);
    Load();
  }

  DXDrawParams ParamsOfNextPass() {
    Step();
    return layer->LastParams();
  }

  const std::shared_ptr<RecordingLayer> layer = std::make_shared<RecordingLayer>(transit, Red);
};

TEST_F(ViewTransformOnAPanel, ATransitionAfterOneThatOverflowedReachesTheLayers) {
  panel->AnimateTransform(2, 2, 10, 10);
  panel->TransitionPoint(0.5);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, -45, -20}));
  panel->TransitionPoint(1e300);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, -45, -20}));

  EXPECT_EQ(panel->AnimateTransform(0.5, 0.5, 0, 0), (DXViewTransform{1.5, 1.5, 5, 5}));
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1.5, 1.5, -45, -20}));
  panel->TransitionPoint(0.5);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{1, 1, 2.5, 2.5}));
  panel->TransitionPoint(1);
  EXPECT_EQ(ParamsOfNextPass(), (DXDrawParams{0.5, 0.5, 50, 25}));
}

}  // namespace
}  // namespace VemraDX::test
