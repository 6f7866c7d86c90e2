/*
 * Drives real windows on a virtual screen and judges them by the coloured pixels in screenshots.
 * Tools outside the window resize, hide and close it, while the test keeps processing the window's
 * events until the expected state shows or the wait gives up. The last two tests cover X errors
 * after a window is gone and a process without a desktop.
 */
#include "vemra/platform/ui/Window.h"

#include "support/Expect.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "support/RecordingLayer.h"
#include "support/XServer.h"
#include "vemra/core/DXOutput.h"
#include "vemra/core/DXVSyncPanel.h"
#include "vemra/platform/ui/Application.h"

namespace VemraDX::test {
namespace {

TEST(Window, ThePanelFollowsARealWindow) {
  const VirtualScreen screen;
  EXPECT_EQ(DXOutput::GetOutputBounds(), (Rect{0, 0, 1920, 1080}));

  const auto panel = DXVSyncPanel::CreateInstance();
  const auto layer = std::make_shared<RecordingLayer>(panel->GetResourceTransit(), Red);
  panel->AddLayer(layer);
  Window window("under-test", {100, 50}, 2);
  window.Content(panel);
  const auto pumpUntil = [&](const std::function<bool()>& condition) {
    return WaitUntil([&] {
      window.ProcessEvents(10ms);
      return condition();
    });
  };
  const auto shows = [&](Color color, int count) {
    return pumpUntil([&] { return Picture::OfScreen().CountPixels(color) == count; });
  };
  const auto tell = [](const std::string& order) {
    Shell("xdotool search --sync --name under-test " + order);
  };

  // 100 x 50 DIPs at scale 2 are 200 x 100 pixels. xdotool resizes in pixels, so a width of 300
  // becomes 150 in the panel's units.
  ASSERT_TRUE(shows(Red, 200 * 100));
  tell("windowsize 300 120");
  ASSERT_TRUE(shows(Red, 300 * 120));
  EXPECT_EQ(panel->ActualWidth(), 150);

  tell("windowunmap");
  ASSERT_TRUE(pumpUntil([&] { return !panel->GetResourceTransit()->GetResources()->IsReady(); }));
  // The colour changes while the window is hidden, so green can only come from a frame drawn after
  // it is mapped again, not from an old picture.
  layer->color = Green;
  tell("windowmap");
  ASSERT_TRUE(shows(Green, 300 * 120));

  Application::Current().Suspending().Raise();
  // The devices go while the application is suspended, so blue appears only if the panel can draw
  // again after losing them.
  platform::testing::RemoveDevices();
  layer->color = Blue;
  Application::Current().Resuming().Raise();
  ASSERT_TRUE(shows(Blue, 300 * 120));

  AskWindowToClose("under-test");
  ASSERT_TRUE(pumpUntil([&] { return window.IsClosed(); }));
  EXPECT_FALSE(panel->Parent() || panel->IsFirstFrameRendered());
}

TEST(Window, APanelMovesToAnotherWindowAndFillsItAtAnyScale) {
  const VirtualScreen screen;
  const auto panel = DXVSyncPanel::CreateInstance();
  panel->AddLayer(std::make_shared<RecordingLayer>(panel->GetResourceTransit(), Red));
  Window first("first", {10, 10});
  // 96 x 60 pixels. Neither 68.4 DIPs nor the float nearest to 96 / 1.4 truncates to 96 of them.
  Window second("second", {68.4F, 43}, 1.4F);
  first.Content(panel);
  // The panel is taken over while the first window still holds it. Setting it twice must change
  // nothing, and closing the first window afterwards must not detach it from the second.
  second.Content(panel);
  second.Content(panel);
  first.Close();
  ASSERT_TRUE(panel->Parent());
  EXPECT_TRUE(WaitUntil([&] {
    second.ProcessEvents(10ms);
    return Picture::OfScreen().CountPixels(Red) == 96 * 60;
  }));
}

// SDL wakes a waiting loop with a message to its window sent over a second connection, and the
// server may take that message after the window is gone. That must not end the host's process,
// while other errors still reach the handler that was there before.
TEST(Window, OnlyAMessageToAWindowThatIsGoneIsForgiven) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const VirtualScreen screen;
  { const Window window("brief", {10, 10}); }
  const auto use = [](GoneWindowUse how) {
    UseAGoneWindow(how);
    std::exit(0);
  };
  // The pattern matches only empty error output, so the forgiven message must also leave no trace
  // there. Mapping ends in Xlib's default handler, which prints the error and exits with 1.
  EXPECT_EXIT(use(GoneWindowUse::SendAnEvent), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(use(GoneWindowUse::Map), ::testing::ExitedWithCode(1), "BadWindow");
}

TEST(Window, WithoutADesktopThereIsAClearError) {
  // SDL_VIDEODRIVER goes too, since it could name a driver that needs no desktop.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  EXPECT_RAISES(DXGI_ERROR_NOT_FOUND, DXOutput::GetOutputBounds());
  EXPECT_RAISES(DXGI_ERROR_NOT_FOUND, Window("none", {10, 10}));
}

}  // namespace
}  // namespace VemraDX::test
