/*
 * Drives a panel one vertical blank at a time, and runs the tasks posted to its dispatcher once
 * the loop has parked.
 */
#include "support/TestPanel.h"

namespace VemraDX::test {

TestPanel::TestPanel(Size size, float scale)
    : display(std::make_shared<ManualDisplay>(size, scale)) {}

TestPanel::~TestPanel() {
  display->RunFreely();
  EXPECT_EQ(ToHResult([this] { panel->Parent(nullptr); }), S_OK);
}

void TestPanel::Load() {
  panel->Parent(display);
  display->WaitUntilParked();
  panel->Dispatcher().ProcessEvents();
}

void TestPanel::Step() {
  display->WaitUntilParked();
  display->Tick();
  display->WaitUntilParked();
  panel->Dispatcher().ProcessEvents();
}

bool TestPanel::RunUntil(const std::function<bool()>& condition) {
  return WaitUntil([&] {
    // Checked before the tick, so a condition that already holds costs no vertical blank.
    if (condition()) return true;
    display->Tick();
    return false;
  });
}

Picture TestPanel::Shown() const {
  return Picture(*NotNull(display->LatestFrame().pixels, "display's frame"));
}

}  // namespace VemraDX::test
