/*
 * Runs the demo as a separate program and checks its exit code, its messages and the files it
 * leaves in a temporary folder. The finished picture is sampled at a few points, with a tolerance
 * for each colour.
 */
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
  // Both display variables are removed, so the demo has to manage without a desktop even on a
  // machine that has one.
  const std::string demo = "env -u DISPLAY -u WAYLAND_DISPLAY " + Program("vemra-demo") + " ";
};

TEST_F(Demo, PlaysItsSceneOffScreenAndWritesAPictureAndAMovie) {
  const CommandResult result = RunCommand(demo + "--quick --out " + folder / "out" + " 2>&1");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string png = folder / "out/vemra-demo.png";
  const std::string mp4 = folder / "out/vemra-demo.mp4";
  EXPECT_NE(result.output.find("Wrote " + png), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Wrote " + mp4), std::string::npos) << result.output;
  for (const char* made : {"picture.jpg", "document.pdf", "tones.wav", "video.mp4"}) {
    EXPECT_GT(std::filesystem::file_size(folder / "out/media/" + made), 1000) << made;
  }
  for (const std::string& movie : {mp4, folder / "out/media/video.mp4"}) {
    // ffprobe prints one line for each stream, so this text means exactly one video stream
    // followed by one audio stream.
    EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + movie),
              "video\naudio\n");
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
  // The cases are an output folder whose path is already a plain file, an option without its
  // value, and an unknown option.
  for (const std::string& arguments :
       {"--out " + folder / "file", std::string("--out"), std::string("--slow")}) {
    // The order of the redirections matters: errors go to the captured output first, and only then
    // is the normal output dropped. So the line count covers the error output alone.
    const CommandResult result = RunCommand(demo + arguments + " 2>&1 >/dev/null");
    EXPECT_EQ(result.exitCode, 1) << arguments;
    EXPECT_TRUE(result.output.starts_with("vemra-demo: ")) << result.output;
    EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
  }
}

}  // namespace
}  // namespace VemraDX::test
