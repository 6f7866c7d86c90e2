#pragma once

#include <cstddef>

namespace VemraDX::test {

/// While it exists, every `new` of at least `size` bytes on this thread throws std::bad_alloc.
/// Smaller ones, and those of other threads, are served as usual. It serves the tests of this
/// folder only: the program that holds them has its own `operator new`.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t size);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();

 private:
  std::size_t previous;
};

}  // namespace VemraDX::test
