#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Programs.h"
#include "vemra/core/Platform.h"

// Real files whose headers claim more than their data holds, beside real files that are large.
// Each reader of video files is tried on the same table.
namespace VemraDX::test {

struct ClaimFile {
  const char* name;
  /// Makes the file in the folder and gives its path.
  std::string (*make)(const TempFolder& folder);
  /// Every frame of a file that holds its pictures: this many, at this size. Otherwise the data
  /// backs no claim, and the reader refuses the file or gives what the data holds at its cost.
  std::optional<int> frames;
  SizeU size{};
  /// The number that the first of those frames shows.
  int first = 0;

  bool IsReal() const { return frames.has_value(); }
};

const std::vector<ClaimFile>& ClaimFiles();
void PrintTo(const ClaimFile& file, std::ostream* out);

/// A reader's cost of a file that does not hold what it claims stays below this.
inline constexpr double ClaimMegabytes = 250;

/// A reader that takes longer over such a file hangs. This guards against that only: how fast the
/// files are read is measured in bench. The faults took 9 to 29 s in a plain build, and under a
/// sanitizer decoding is many times slower, more so on a busy machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr double HangSeconds = 120;
#else
inline constexpr double HangSeconds = 20;
#endif

}  // namespace VemraDX::test
