#pragma once

#include <string>

#include "common/CommandLine.h"
#include "vemra/platform/base/Types.h"

namespace viewer {

struct Options {
  std::string file;
  VemraDX::platform::Size size{1280, 720};
  float scale = 1;
  std::string snapshot;
  bool help = false;
};

extern const char* const Usage;

Options ParseOptions(example::CommandLine arguments);

}  // namespace viewer
