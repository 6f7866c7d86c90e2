#pragma once

#include <cstdint>
#include <string>

#include "vemra/core/Platform.h"

namespace VemraDX {

/// Points of any other kind keep their place in the replay and draw nothing.
enum class DXTrajectoryPointKind : std::int32_t {
  Spot = 1,    ///< Joins the pointer's other spots in a smooth stroke that shrinks away.
  Ripple = 2,  ///< A growing ring, which replaces the pointer's previous one.
  Trail = 3,   ///< Extends a thick line, which fades as a whole when its latest point ends.
};

/// One recorded position of a pointer.
struct DXTrajectoryPoint {
  std::wstring PointerId;
  DXTrajectoryPointKind Kind{};
  float X = 0;
  float Y = 0;
  std::uint64_t Timestamp = 0;  ///< In microseconds, on the recording's clock.
  double Duration = 0;          ///< Seconds that the mark lives. Unless above 0, it is never shown.
  platform::Color Color;
  double StartRadius = 0;  ///< Of a spot or a ripple.
  double EndRadius = 0;    ///< Of a ripple.
};

}  // namespace VemraDX
