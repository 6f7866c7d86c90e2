#pragma once

#include <cstdint>

namespace VemraDX {

/// One position of the pointer.
struct DXInkPoint {
  float X = 0;
  float Y = 0;
  std::uint64_t Timestamp = 0;  ///< In microseconds.
};

}  // namespace VemraDX
