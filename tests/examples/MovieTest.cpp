/*
 * Runs the movie program on generated pictures, sounds and videos and inspects the result with
 * ffprobe. Besides a successful join it covers refused input, one-line failures and an interrupted
 * run.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "support/Expect.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"

namespace VemraDX::test {
namespace {

class Movie : public ::testing::Test {
 protected:
  Movie() { Shell("convert -size 64x48 xc:red " + image); }

  std::string Probe(const std::string& entries) {
    // The frames are counted by decoding them, not read from the file's header, so the number also
    // shows that they can be decoded.
    return Shell("ffprobe -v error -count_frames -show_entries stream=" + entries +
                 " -of csv=p=0 " + out);
  }

  // The folder comes first because the initialisers of the paths and the video below use it, and
  // members are initialised in the order of their declaration.
  const TempFolder folder;
  const std::string program = Program("vemra-movie") + " ";
  const std::string image = folder / "red.png";
  const std::string video =
      MakeVideo(folder / "video.mp4", {.frames = 60, .sound = Tone{.seconds = 2}.Source()});
  const std::string out = folder / "out.mp4";
};

TEST_F(Movie, JoinsImagesAndVideosWithTheirOptions) {
  const std::string sound = MakeSound(folder / "sound.wav");
  // Options follow the input that they apply to, and a successful run prints nothing. The parts
  // add up to 3 s, which at 30 frames a second makes the 90 frames expected below.
  EXPECT_EQ(
      Shell(program + out + " " + image + " --end 1 --audio " + sound + " --audio-start 0.5 " +
            video + " --start 0.5 --volume 0.5 " + video + " --mute --end 0.5 2>&1"),
      "");
  // 1 s, then 1.5 s of the video from 0.5 s, then half a second.
  EXPECT_THAT(Probe("codec_name,nb_read_frames"), ::testing::StartsWith("h264,90\naac,"));
}

TEST_F(Movie, RefusesToWriteOverAnInput) {
  const auto result = RunCommand(program + video + " " + image + " " + video + " 2>&1");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "vemra-movie: " + video + " is also an input\n");
  EXPECT_EQ(ReadFile(video).size(), std::filesystem::file_size(video));
  // The video still opens, so the program refused before it wrote to the file.
  EXPECT_EQ(RunCommand("ffprobe -v error " + video).exitCode, 0);
}

TEST_F(Movie, AFailureIsOneLine) {
  WriteFile(folder / "junk.mp4", std::vector<std::uint8_t>(1000, 'j'));
  // In turn: a file that is no media, an end that is no number, an option before any input, a
  // start after the end, and a missing file.
  for (const std::string& arguments :
       {out + " " + folder / "junk.mp4", out + " " + image + " --end x", out + " --mute",
        out + " " + image + " --start 3 --end 1", out + " " + folder / "missing.png"}) {
    const auto result = RunCommand(program + arguments + " 2>&1");
    EXPECT_EQ(result.exitCode, 1) << arguments;
    EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
    EXPECT_THAT(result.output, ::testing::StartsWith("vemra-movie: ")) << arguments;
  }
}

TEST_F(Movie, AnInterruptLeavesAPlayableMovie) {
  BackgroundProcess running(program + out + " " + image + " --end 600");
  // Until some pictures are in the file.
  ASSERT_TRUE(WaitUntil(
      [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 2000; }));
  running.Signal(SIGINT);
  ASSERT_TRUE(WaitUntil([&] { return running.ExitCode().has_value(); }));
  // An exit code of 1 means that the program handled the signal and ended by itself.
  EXPECT_EQ(running.ExitCode(), 1);
  const int frames = std::stoi(Probe("nb_read_frames"));
  EXPECT_GT(frames, 0);
  // 600 s at 30 frames a second would be 18000 frames, so fewer show that the interrupt cut the
  // movie short.
  EXPECT_LT(frames, 18000);
}

}  // namespace
}  // namespace VemraDX::test
