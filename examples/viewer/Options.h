/*
 * Holds the viewer's settings, with defaults for whatever the command line leaves out; an empty
 * snapshot name means a window opens.
 */
#pragma once

#include <cstdint>
#include <string>

#include "common/CommandLine.h"
#include "vemra/platform/base/Types.h"

namespace viewer {

struct Options {
  std::string file;
  std::uint32_t page = 1;
  double at = 0;
  VemraDX::platform::Size size{1280, 720};
  float scale = 1;
  std::string snapshot;
  bool help = false;
};

extern const char* const Usage;

Options ParseOptions(example::CommandLine arguments);

}  // namespace viewer
