#pragma once

#include <filesystem>

#include "common/CommandLine.h"

namespace demo {

struct Options {
  std::filesystem::path out = "out";
  /// Plays the scene at three times the speed, and makes a shorter movie.
  bool quick = false;
  bool help = false;
};

extern const char* const Usage;

Options ParseOptions(example::CommandLine arguments);

}  // namespace demo
