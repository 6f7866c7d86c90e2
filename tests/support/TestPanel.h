#pragma once

#include "support/Expect.h"
#include "support/ManualDisplay.h"
#include "support/Picture.h"
#include "vemra/core/DXVSyncPanel.h"

namespace VemraDX::test {

/// A panel on a manual display. It is unloaded again at the end.
class TestPanel {
 public:
  explicit TestPanel(Size size = {200, 100}, float scale = 1);
  TestPanel(const TestPanel&) = delete;
  TestPanel& operator=(const TestPanel&) = delete;
  ~TestPanel();

  /// Places the panel on the display, and waits until its loop has nothing more to draw.
  void Load();

  /// One vertical blank: lets the loop run until it has nothing more to draw, then runs the tasks
  /// that were posted. For a layer that stays dirty, use RunUntil or hold the presents.
  void Step();

  /// Gives vertical blanks and runs tasks until the condition holds. False after the deadline.
  [[nodiscard]] bool RunUntil(const std::function<bool()>& condition);

  bool ShowsAFrame() const { return display->LatestFrame().pixels != nullptr; }
  /// The latest frame. Raises when the display is blank.
  Picture Shown() const;

  const std::shared_ptr<ManualDisplay> display;
  const std::shared_ptr<DXVSyncPanel> panel = DXVSyncPanel::CreateInstance();
  const std::shared_ptr<DXResourceTransit> transit = panel->GetResourceTransit();
};

/// A test with one TestPanel of 200 x 100, not loaded yet.
class PanelFixture : public ::testing::Test, public TestPanel {};

}  // namespace VemraDX::test
