/*
 * Turns the command line into options, word by word. An option that is not given keeps its
 * default, a repeated --out keeps the last value, and an unknown word raises an exception.
 */
#include "demo/Options.h"

namespace demo {

const char* const Usage = R"(Usage: vemra-demo [OPTION...]
Makes a picture, a PDF file, a sound and a video, plays a short scene with them on a panel, and
writes a picture of the panel and a movie.

  --out DIR   where to write everything (out)
  --quick     play the scene faster and make a shorter movie

The scene shows in a window when there is a display, and off screen otherwise.
)";

Options ParseOptions(example::CommandLine arguments) {
  Options options;
  while (!arguments.AtEnd()) {
    const std::string word = arguments.Next();
    if (word == "--help") {
      // Parsing goes on, so a wrong word after --help still raises.
      options.help = true;
    } else if (word == "--out") {
      options.out = arguments.ValueOf(word);
    } else if (word == "--quick") {
      options.quick = true;
    } else {
      throw std::invalid_argument("unexpected argument \"" + word + "\"; try --help");
    }
  }
  return options;
}

}  // namespace demo
