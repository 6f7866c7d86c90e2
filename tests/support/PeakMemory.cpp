#include "PeakMemory.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace VemraDX::test {
namespace {

/// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::int64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    if (name == field + ":") {
      std::int64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  throw std::runtime_error("/proc/self/status has no " + field);
}

}  // namespace

PeakMemory::PeakMemory() {
  // "5" resets the peak resident size to the current one.
  std::ofstream("/proc/self/clear_refs") << "5";
  start = StatusBytes("VmRSS");
}

std::int64_t PeakMemory::GrowthBytes() const {
  return StatusBytes("VmHWM") - start;
}

double WithSanitizerMemory(double megabytes) {
#if defined(__SANITIZE_ADDRESS__)
  return megabytes + 256;
#elif defined(__SANITIZE_THREAD__)
  return megabytes * 4;
#else
  return megabytes;
#endif
}

}  // namespace VemraDX::test
