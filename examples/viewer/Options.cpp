/*
 * Turns the command line into an Options. Numbers and sizes pass through the helpers here, which
 * throw std::invalid_argument when a value is out of range, so the viewer can use the results
 * without checking them again. The file and the options may come in any order, and a repeated
 * option takes its last value.
 */
#include "viewer/Options.h"

#include <cmath>

namespace viewer {
namespace {

float ToPositive(const std::string& text, const std::string& option) {
  const auto value = static_cast<float>(example::CommandLine::ToNumber(text, option));
  // Written as a negation so that NaN, which fails every comparison, is refused as well.
  if (!(value > 1e-6F)) throw std::invalid_argument(option + " must be greater than 0");
  // A panel takes infinity for no size at all, and would wait for a real one.
  if (value > 1e9F) throw std::invalid_argument(option + " is too large");
  return value;
}

VemraDX::platform::Size ToSize(const std::string& text) {
  const std::size_t cross = text.find('x');
  if (cross == std::string::npos) throw std::invalid_argument("--size looks like 1280x720");
  return {ToPositive(text.substr(0, cross), "--size"),
          ToPositive(text.substr(cross + 1), "--size")};
}

std::uint32_t ToPageNumber(double number) {
  // NaN gets past the first two tests but differs from its own floor, as 2.5 does from 2. The
  // range has to hold before the cast, which is undefined for values that do not fit.
  if (number < 1 || number > UINT32_MAX || number != std::floor(number)) {
    throw std::invalid_argument("--page must be a whole number from 1 on");
  }
  return static_cast<std::uint32_t>(number);
}

// In units of 100 ns, 9e11 seconds are 9e18, just below the 9.22e18 that a signed 64-bit integer
// can hold.
double ToSeconds(double seconds) {
  // Beyond this a time no longer fits the media's units.
  if (!(seconds >= 0 && seconds < 9e11))
    throw std::invalid_argument("--at must be a time from 0 on");
  return seconds;
}

}  // namespace

const char* const Usage = R"(Usage: vemra-viewer [FILE] [OPTION...]
Shows FILE in a window, or a white sheet to draw on.

  --page N            the page of a PDF file (1)
  --at SECONDS        the time at which a video is shown, paused (0)
  --size WxH          the panel's size in DIPs (1280x720)
  --scale S           pixels per DIP (1)
  --snapshot OUT.png  open no window; write the first frame and exit

In the window:
  left button         draw
  1 2 3 4 5           pen, brush, line, marker, eraser
  z y x               undo, redo, erase all
  space               play or pause a video
  wheel               zoom
  right button        pan
  Esc                 close
)";

Options ParseOptions(example::CommandLine arguments) {
  Options options;
  while (!arguments.AtEnd()) {
    const std::string word = arguments.Next();
    if (word == "--help") {
      options.help = true;
    } else if (word == "--page") {
      options.page = ToPageNumber(arguments.NumberOf(word));
    } else if (word == "--at") {
      options.at = ToSeconds(arguments.NumberOf(word));
    } else if (word == "--size") {
      options.size = ToSize(arguments.ValueOf(word));
    } else if (word == "--scale") {
      options.scale = ToPositive(arguments.ValueOf(word), word);
    } else if (word == "--snapshot") {
      options.snapshot = arguments.ValueOf(word);
    } else if (word.starts_with("--") || !options.file.empty()) {
      // Catches unknown options and a second file alike. A word with a single dash, such as "-x",
      // still counts as a file.
      throw std::invalid_argument("unexpected argument \"" + word + "\"; try --help");
    } else {
      options.file = word;
    }
  }
  return options;
}

}  // namespace viewer
