#include <algorithm>
#include <filesystem>

#include "support/Expect.h"
#include "support/Picture.h"
#include "support/Programs.h"

namespace VemraDX::test {
namespace {

class Demo : public ::testing::Test {
 protected:
  const TempFolder folder;
  const std::string demo = "env -u DISPLAY -u WAYLAND_DISPLAY " + Program("vemra-demo") + " ";
};

TEST_F(Demo, PlaysItsSceneOffScreenAndWritesWhatItShowed) {
  const CommandResult result = RunCommand(demo + "--quick --out " + folder / "out" + " 2>&1");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string png = folder / "out/vemra-demo.png";
  EXPECT_NE(result.output.find(png), std::string::npos) << result.output;
  for (const char* made : {"picture.jpg", "document.pdf", "tones.wav"}) {
    EXPECT_GT(std::filesystem::file_size(folder / "out/media/" + made), 1000) << made;
  }
  // It ends on the PDF page, with the bar that the pen circled, the marker's line and the star.
  const Picture panel = Picture::Read(png);
  ASSERT_EQ(panel.Size(), (SizeU{1280, 720}));
  EXPECT_TRUE(IsNear(panel.At(1133, 450), {255, 242, 140, 38}, 8));
  EXPECT_TRUE(IsNear(panel.At(600, 186), {255, 255, 235, 128}, 12));
  EXPECT_TRUE(IsNear(panel.At(1185, 60), {255, 255, 200, 40}, 12));
}

TEST_F(Demo, AFailureIsOneLine) {
  Shell("touch " + folder / "file");
  for (const std::string& arguments :
       {"--out " + folder / "file", std::string("--out"), std::string("--slow")}) {
    const CommandResult result = RunCommand(demo + arguments + " 2>&1");
    EXPECT_EQ(result.exitCode, 1) << arguments;
    EXPECT_TRUE(result.output.starts_with("vemra-demo: ")) << result.output;
    EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
  }
}

}  // namespace
}  // namespace VemraDX::test
