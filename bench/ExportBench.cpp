#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "Comparison.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"

namespace VemraDX::bench {
namespace {

using namespace test;

const std::string Encoding =
    " -c:v libx264 -preset veryfast -profile:v main -b:v 5529600 -pix_fmt yuv420p"
    " -c:a aac -b:a 192k -ar 44100 -ac 2 ";

std::string MovieProgram() {
  // Program() quotes the path for the shell; exec takes it bare.
  std::string path = Program("vemra-movie");
  if (path.size() >= 2 && path.front() == '\'') path = path.substr(1, path.size() - 2);
  return path;
}

// The largest resident size of a run of vemra-movie, in kilobytes.
double PeakKilobytes(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {MovieProgram()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("vemra-movie failed");
  }
  return static_cast<double>(usage.ru_maxrss);
}

void RunMovie(const std::string& arguments) {
  const auto result = RunCommand(Program("vemra-movie") + " " + arguments + " 2>&1");
  if (result.exitCode != 0) throw std::runtime_error(result.output);
}

// 20 s of 1080p with sound, scaled into the movie and encoded; ffmpeg does the same in one command.
Trial ExportTime() {
  const auto folder = std::make_shared<TempFolder>();
  const std::string video = *folder / "video.mp4";
  Ffmpeg("-f lavfi -i testsrc2=s=1920x1080:r=30:d=20 -f lavfi -i sine=f=440:r=48000:d=20" +
         Encoding + video);
  const std::string ours = *folder / "ours.mp4";
  const std::string theirs = *folder / "theirs.mp4";
  return [=] {
    (void)folder;  // Kept until the last trial.
    return Sample{Seconds([&] { RunMovie(ours + " " + video); }), Seconds([&] {
                    Ffmpeg("-i " + video + " -vf scale=1280:720 -r 30" + Encoding + theirs);
                  })};
  };
}

// The same clips, for 5 minutes and for 30 s: `clips` of a video with sound and a sound track.
Trial ExportMemory(int longClips, int shortClips) {
  const auto folder = std::make_shared<TempFolder>();
  const double seconds = 300.0 / longClips;
  const std::string video = *folder / "video.mp4";
  Ffmpeg("-f lavfi -i testsrc2=s=640x360:r=30:d=" + std::to_string(seconds) +
         " -f lavfi -i sine=f=440:r=48000:d=" + std::to_string(seconds) + Encoding + video);
  const std::string sound = MakeSound(*folder / "sound.wav", Tone{.seconds = seconds}.Source());
  const auto arguments = [=](int clips) {
    std::vector<std::string> list = {*folder / "out.mp4"};
    for (int i = 0; i < clips; ++i) list.insert(list.end(), {video, "--audio", sound});
    return list;
  };
  return [=] {
    (void)folder;  // Kept until the last trial.
    return Sample{PeakKilobytes(arguments(longClips)), PeakKilobytes(arguments(shortClips))};
  };
}

const Comparison exportTime("export_time", 1.25, 5, ExportTime);
const Comparison exportMemory("export_memory/long", 1.25, 1, [] { return ExportMemory(10, 1); });
const Comparison exportMemoryClips("export_memory/clips", 1.25, 1,
                                   [] { return ExportMemory(100, 10); });

}  // namespace
}  // namespace VemraDX::bench
