// vemra-movie: a small host that turns pictures and videos into one MP4 movie.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "common/CommandLine.h"
#include "movie/Clip.h"

namespace movie {
namespace {

using namespace VemraDX;
using namespace std::chrono_literals;

constexpr const char* Usage =
    "Usage: vemra-movie OUT.mp4 CLIP...\n"
    "A CLIP is an image or video FILE followed by its options:\n"
    "  --start S         where the clip starts in the video (0)\n"
    "  --end S           where it ends (the video's end; 5 for an image)\n"
    "  --volume V        the video's own sound, as a linear gain (1)\n"
    "  --mute            leave the video's own sound out\n"
    "  --audio FILE      a sound file to play with the clip\n"
    "  --audio-start S   where that sound starts on the clip's time line (0)\n";

// Written by the SIGINT handler and read by the loop in Run, so it must be something a signal
// handler may touch.
std::atomic<bool> interrupted{false};

struct Options {
  bool help = false;
  std::string out;
  std::vector<ClipOptions> clips;
};

// Only the start counts: "--mute" is an option, "-5" and "a--b" are not. A file whose name begins
// with two dashes has to be given as "./--name".
bool IsOption(const std::string& argument) {
  return argument.rfind("--", 0) == 0;
}

// Each option belongs to the last clip named before it: in "out.mp4 a.mp4 --start 2 b.png" only
// a.mp4 starts at 2, and b.png keeps the defaults.
Options ParseOptions(example::CommandLine arguments) {
  Options options;
  if (arguments.AtEnd()) throw std::invalid_argument("no output file; try --help");
  options.out = arguments.Next();
  if (options.out == "--help") {
    options.help = true;
    return options;
  }
  while (!arguments.AtEnd()) {
    const std::string argument = arguments.Next();
    if (!IsOption(argument)) {
      options.clips.push_back({argument});
      continue;
    }
    if (options.clips.empty()) throw std::invalid_argument(argument + " needs a clip before it");
    // Looked up anew for each option, because a push_back may move the clips and leave an older
    // reference dangling.
    ClipOptions& clip = options.clips.back();
    if (argument == "--start") {
      clip.start = arguments.NumberOf(argument);
    } else if (argument == "--end") {
      // Without this option the end stays empty, which tells "not given" apart from 0.
      clip.end = arguments.NumberOf(argument);
    } else if (argument == "--volume") {
      clip.volume = arguments.NumberOf(argument);
    } else if (argument == "--mute") {
      clip.isMuted = true;
    } else if (argument == "--audio") {
      clip.audio = arguments.ValueOf(argument);
    } else if (argument == "--audio-start") {
      clip.audioStart = arguments.NumberOf(argument);
    } else {
      throw std::invalid_argument("unknown option " + argument);
    }
  }
  if (options.clips.empty()) throw std::invalid_argument("no clip; try --help");
  return options;
}

// Writing the movie over one of its own inputs would destroy that input first.
void RefuseOverwritingInputs(const Options& options) {
  namespace fs = std::filesystem;
  // Resolves links and dots, so "./a.mp4" and "a.mp4" compare equal, and accepts an output that
  // does not exist yet.
  const fs::path out = fs::weakly_canonical(options.out);
  for (const ClipOptions& clip : options.clips) {
    for (const std::string& input : {clip.file, clip.audio}) {
      if (!input.empty() && fs::weakly_canonical(input) == out) {
        throw std::invalid_argument(options.out + " is also an input");
      }
    }
  }
}

// Redraws one line on stderr, and draws nothing when stderr is not a terminal.
class ProgressBar {
 public:
  ProgressBar() : isShown(isatty(STDERR_FILENO) != 0) {}

  void Show(const DXMovieProgress& progress) {
    if (!isShown || progress.Kind != 1 || progress.Progress.Total <= 0) return;
    const auto percent =
        static_cast<int>(100 * progress.Progress.Current / progress.Progress.Total);
    // The exchange stores the new value and returns the old, so reports within the same percent
    // draw once. Starting from -1 lets 0% show too.
    if (percent == shown.exchange(percent)) return;
    constexpr int Width = 40;
    // At 37% this gives 37 * 40 / 100 = 14 marks, and the resize adds 26 dots.
    std::string bar(static_cast<std::size_t>(percent * Width / 100), '#');
    bar.resize(Width, '.');
    std::cerr << "\r[" << bar << "] " << percent << "%" << std::flush;
  }

  void End() const {
    if (isShown && shown >= 0) std::cerr << '\n';
  }

 private:
  const bool isShown;
  std::atomic<int> shown{-1};
};

void Run(const Options& options) {
  if (options.help) {
    std::cout << Usage;
    return;
  }
  // Has to come before the output is opened with FileAccessMode::Create below.
  RefuseOverwritingInputs(options);
  DXSetup::GetInstance();
  const auto maker = DXMovieMaker::CreateInstance();
  for (const ClipOptions& clip : options.clips) maker->Add(std::make_shared<Clip>(clip));

  const auto export_ = maker->MakeMovieAsync(OpenFileStream(options.out, FileAccessMode::Create));
  ProgressBar bar;
  // The callback refers to the local bar, which therefore has to outlive the export; the loop
  // below waits for its end.
  export_->Progress([&bar](const DXMovieProgress& progress) { bar.Show(progress); });
  std::signal(SIGINT, [](int) { interrupted = true; });
  while (!export_->WaitFor(100ms)) {
    // The handler only sets a flag, and the cancelling happens here, at the next wake-up after at
    // most about 100 ms.
    if (interrupted) export_->Cancel();
  }
  bar.End();
  // Tested before ThrowIfUnsuccessful, so that a cancelled export gets the message about what the
  // output holds.
  if (export_->Status() == AsyncStatus::Canceled) {
    throw std::runtime_error("cancelled; " + options.out + " holds the movie up to there");
  }
  export_->ThrowIfUnsuccessful();
}

}  // namespace
}  // namespace movie

int main(int argc, char** argv) {
  return example::RunProgram("vemra-movie", [&] { movie::Run(movie::ParseOptions({argc, argv})); });
}
