#pragma once

#include <cstdint>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Async.h"

namespace VemraDX {

/// How far a host's operation has come, in its own unit.
struct DXProgress {
  std::int64_t Total = 0;
  std::int64_t Current = 0;
  bool operator==(const DXProgress&) const = default;
};

/// A report of a movie export. Kind 0 passes on a host operation's own report, and its Id names
/// that operation. Kinds 1 (video) and 2 (sound) give the time written so far over the movie's
/// length, in 100 ns units, with the Id of the export's writer.
struct DXMovieProgress {
  Guid Id;
  std::int32_t Kind = 0;
  DXProgress Progress;
  bool operator==(const DXMovieProgress&) const = default;
};

using MovieProgressReporter = ProgressReporter<DXMovieProgress>;

}  // namespace VemraDX
