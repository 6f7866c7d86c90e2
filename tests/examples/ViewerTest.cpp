#include <algorithm>

#include "support/Expect.h"
#include "support/PdfFile.h"
#include "support/Picture.h"
#include "support/Programs.h"

namespace VemraDX::test {
namespace {

class Viewer : public ::testing::Test {
 protected:
  Viewer() { Shell("convert -size 40x40 xc:red " + image); }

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
  EXPECT_EQ(Snapshot(image + " --size 200x100").BoundsOfContent(), (Rect{50, 0, 100, 100}));
}

TEST_F(Viewer, ShowsThePdfPageThatIsAskedFor) {
  const std::string pdf = folder / "pages.pdf";
  WriteFile(pdf, MakePdf({{"1 0 0 rg 0 0 200 100 re f"}, {"0 0 1 rg 0 0 200 100 re f"}}));
  EXPECT_EQ(Snapshot(pdf + " --size 20x10").At(10, 5), Red);
  EXPECT_EQ(Snapshot(pdf + " --size 20x10 --page 2").At(10, 5), Blue);
  EXPECT_EQ(RunCommand(viewer + pdf + " --page 3 2>&1").output,
            "vemra-viewer: there is no page 3; the last is 2\n");
  EXPECT_EQ(RunCommand(viewer + pdf + " --page 0 2>&1").exitCode, 1);
}

TEST_F(Viewer, AFailureIsOneLine) {
  Shell("head -c 100 " + image + " >" + folder / "cut.png");
  const std::string snapshot = " --snapshot " + folder / "out.png";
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
  ASSERT_TRUE(showsRed({860, 440, 200, 200}));
  Shell("xdotool mousemove 960 540 click 4");
  ASSERT_TRUE(showsRed({835, 440, 250, 200}));
  Shell("xdotool mousedown 3 mousemove 1010 640 mouseup 3");
  ASSERT_TRUE(showsRed({885, 515, 250, 125}));
  Shell("xdotool mousemove 960 540 key Escape");
  ASSERT_TRUE(WaitUntil([&] { return process.ExitCode().has_value(); }));
  EXPECT_EQ(process.ExitCode(), 0);
}

}  // namespace
}  // namespace VemraDX::test
