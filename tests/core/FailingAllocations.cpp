#include "core/FailingAllocations.h"

#include <dlfcn.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

thread_local std::size_t failingSize = SIZE_MAX;

using NewFunction = void* (*)(std::size_t);

// The operator new that this one stands in front of: the standard library's, or a sanitizer's.
// Its own operator delete stays, so every pair still matches.
NewFunction NextNew() {
  static const auto next =
      reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, sizeof(std::size_t) == 8 ? "_Znwm" : "_Znwj"));
  return next;
}

}  // namespace

void* operator new(std::size_t size) {
  if (size >= failingSize) throw std::bad_alloc();
  return NextNew()(size);
}

namespace VemraDX::test {

FailingAllocations::FailingAllocations(std::size_t size)
    : previous(std::exchange(failingSize, size)) {}

FailingAllocations::~FailingAllocations() {
  failingSize = previous;
}

}  // namespace VemraDX::test
