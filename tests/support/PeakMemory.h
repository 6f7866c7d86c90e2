#pragma once

#include <cstdint>

namespace VemraDX::test {

/// How far the resident memory of this process rises while it lives, so that a test can see what
/// one call costs. Each test runs in a process of its own, so the peak is that test's alone.
/// Making one resets the kernel's high-water mark to what the process holds now.
class PeakMemory {
 public:
  PeakMemory();
  /// The highest resident size reached since construction, less the size at construction.
  [[nodiscard]] std::int64_t GrowthBytes() const;
  [[nodiscard]] double GrowthMegabytes() const { return GrowthBytes() / (1024.0 * 1024.0); }

 private:
  std::int64_t start;
};

/// A bound on growth in megabytes, with what a sanitizer keeps resident besides the program's own
/// memory: AddressSanitizer holds what was freed in a quarantine of up to 256 MB, and
/// ThreadSanitizer shadows every page that is touched.
double WithSanitizerMemory(double megabytes);

}  // namespace VemraDX::test
