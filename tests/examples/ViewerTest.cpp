/*
 * Runs the viewer as a separate program, in two ways. Snapshots are written to a file and compared
 * without any interaction. For input, the viewer runs in the background on a virtual screen,
 * xdotool sends keys and mouse actions, and the tests poll screenshots until the expected picture
 * shows.
 */
#include <algorithm>
#include <thread>

#include "support/Expect.h"
#include "support/MediaFixtures.h"
#include "support/PdfFile.h"
#include "support/Picture.h"
#include "support/Programs.h"

namespace VemraDX::test {
namespace {

class Viewer : public ::testing::Test {
 protected:
  Viewer() { Shell("convert -size 40x40 xc:red " + image); }

  // The viewer must finish silently before the picture is read. Each call writes to the same file,
  // so a snapshot is loaded before the next one replaces it.
  Picture Snapshot(const std::string& arguments) {
    EXPECT_EQ(Shell(viewer + arguments + " --snapshot " + folder / "out.png" + " 2>&1"), "");
    return Picture::Read(folder / "out.png");
  }

  const TempFolder folder;
  const std::string viewer = Program("vemra-viewer") + " ";
  const std::string image = folder / "red.png";
};

TEST_F(Viewer, ASnapshotHasThePanelsPixels) {
  EXPECT_EQ(Snapshot("--size 1000x500 --scale 1.4").Size(), (SizeU{1400, 700}));
  // The square image is limited by the height of 100, which leaves 50 free on either side.
  EXPECT_EQ(Snapshot(image + " --size 200x100").BoundsOfContent(), (Rect{50, 0, 100, 100}));
}

TEST_F(Viewer, ShowsThePdfPageThatIsAskedFor) {
  const std::string pdf = folder / "pages.pdf";
  // Each page is filled with a single colour, so one pixel tells which page is shown.
  WriteFile(pdf, MakePdf({{"1 0 0 rg 0 0 200 100 re f"}, {"0 0 1 rg 0 0 200 100 re f"}}));
  EXPECT_EQ(Snapshot(pdf + " --size 20x10").At(10, 5), Red);
  EXPECT_EQ(Snapshot(pdf + " --size 20x10 --page 2").At(10, 5), Blue);
  EXPECT_EQ(RunCommand(viewer + pdf + " --page 3 2>&1").output,
            "vemra-viewer: there is no page 3; the last is 2\n");
  EXPECT_EQ(RunCommand(viewer + pdf + " --page 0 2>&1").exitCode, 1);
}

TEST_F(Viewer, ShowsAVideoPausedAtTheTimeAskedForAndSpacePlaysIt) {
  // Long enough that a pause lands well before the end, also on a busy machine.
  const std::string video = MakeVideo(folder / "video.mp4", {.frames = 900});
  EXPECT_EQ(FrameNumber(Snapshot(video)), 0);
  // The video has 30 frames a second: 1.3 x 30 = 39.
  EXPECT_EQ(FrameNumber(Snapshot(video + " --at 1.3")), 39);

  const VirtualScreen screen;
  BackgroundProcess process(viewer + video + " --at 1 --size 1920x1080");
  const auto shown = [] { return FrameNumber(Picture::OfScreen()); };
  ASSERT_TRUE(WaitUntil([&] { return shown() == 30; }));
  Shell("xdotool key space");
  EXPECT_TRUE(WaitUntil([&] { return shown() > 40; }));
  Shell("xdotool key space");
  int paused = -1;
  // Two looks 300 ms apart have to agree. A playing video would have moved on by about 9 frames in
  // that time.
  EXPECT_TRUE(WaitUntil([&] {
    paused = shown();
    std::this_thread::sleep_for(300ms);
    return shown() == paused;
  }));
  EXPECT_LT(paused, 899);  // Where a video that went on would stand still too.
  Shell("xdotool key Escape");
  ASSERT_TRUE(WaitUntil([&] { return process.ExitCode().has_value(); }));
  EXPECT_EQ(process.ExitCode(), 0);
}

TEST_F(Viewer, AFailureIsOneLine) {
  Shell("head -c 100 " + image + " >" + folder / "cut.png");
  const std::string snapshot = " --snapshot " + folder / "out.png";
  // All but one case ask for a snapshot or stop at their arguments. The plain size of 9x9 needs a
  // window and fails because the display variables are removed.
  for (const std::string& arguments :
       {folder / "missing.png" + snapshot, folder / "cut.png" + snapshot, "--size 0x5" + snapshot,
        "--size 99999x5" + snapshot, std::string("--scale"), std::string("--size 9x9"),
        "--snapshot " + folder / "no/out.png"}) {
    const CommandResult result =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + viewer + arguments + " 2>&1");
    EXPECT_EQ(result.exitCode, 1) << arguments;
    EXPECT_TRUE(result.output.starts_with("vemra-viewer: ")) << result.output;
    EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
  }
}

TEST_F(Viewer, TheWheelZoomsAndTheRightButtonPans) {
  const VirtualScreen screen;
  BackgroundProcess process(viewer + image + " --size 600x200");
  const auto showsRed = [](Rect place) {
    return WaitUntil([&] { return Picture::OfScreen().BoundsOfContent(Black) == place; });
  };
  // The 600 x 200 window is centred on the 1920 x 1080 screen, so it starts at 660, 440. The image
  // fills its height and is centred in it: 660 + 200 = 860.
  ASSERT_TRUE(showsRed({860, 440, 200, 200}));
  Shell("xdotool mousemove 960 540 click 4");
  // One wheel step enlarges by 1.25 about the pointer: 200 becomes 250, and 960 - 125 = 835. The
  // height would be 250 too, but the window cuts it at 200.
  ASSERT_TRUE(showsRed({835, 440, 250, 200}));
  Shell("xdotool mousedown 3 mousemove 1010 640 mouseup 3");
  // The drag moves the image by 50, 100. Its top goes from 415, above the window, to 515, and the
  // window's lower edge at 640 leaves 125 of it visible.
  ASSERT_TRUE(showsRed({885, 515, 250, 125}));
  Shell("xdotool mousemove 960 540 key Escape");
  ASSERT_TRUE(WaitUntil([&] { return process.ExitCode().has_value(); }));
  EXPECT_EQ(process.ExitCode(), 0);
}

TEST_F(Viewer, TheLeftButtonDrawsUnderThePointerAlsoWhileZoomed) {
  const VirtualScreen screen;
  BackgroundProcess process(viewer + "--size 800x600");
  const auto shows = [](int x, int y, Color color) {
    return WaitUntil([&] { return IsNear(Picture::OfScreen().At(x, y), color) == true; });
  };
  // Events are stamped when the viewer reads them, and ink takes one point for each stamp. So the
  // pointer goes to and fro until the ink shows.
  const auto scribble = [](int y, Color color) {
    const std::string row = " " + std::to_string(y) + " ";
    Shell("xdotool mousemove 800" + row + "mousedown 1");
    const bool shown = WaitUntil([&] {
      Shell("xdotool mousemove 900" + row + "sleep 0.01 mousemove 1000" + row +
            "sleep 0.01 mousemove 800" + row);
      return IsNear(Picture::OfScreen().At(900, y), color) == true;
    });
    // The button is released even if no ink showed, so that it does not stay down for the steps
    // that follow.
    Shell("xdotool mouseup 1");
    return shown;
  };
  constexpr Color MarkerOnWhite{255, 255, 232, 127};
  ASSERT_TRUE(shows(960, 540, White));
  Shell("xdotool mousemove 960 540 key 4");
  ASSERT_TRUE(scribble(440, MarkerOnWhite));
  Shell("xdotool key z");
  ASSERT_TRUE(shows(900, 440, White));
  // Redo brings the stroke back. Three wheel steps then enlarge by 1.25 cubed, about 1.95, so the
  // stroke 100 above the pointer moves to about 195 above it: 540 - 195 = 345.
  Shell("xdotool key y mousemove 900 540 click --repeat 3 4");
  ASSERT_TRUE(shows(900, 345, MarkerOnWhite));
  // The pointer's position has to be converted back through the zoom. Used as it is, 160 below the
  // centre would be drawn about 312 below it, outside the window.
  ASSERT_TRUE(scribble(700, MarkerOnWhite));
  Shell("xdotool key x");
  // This spot belongs to the older of the two strokes, so the key has to remove more than the
  // latest one.
  ASSERT_TRUE(shows(900, 345, White));
}

}  // namespace
}  // namespace VemraDX::test
