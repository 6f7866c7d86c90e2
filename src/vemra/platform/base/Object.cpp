/*
 * Counts the live objects of the process in one atomic, raised on construction and lowered on
 * destruction.
 */
#include "vemra/platform/base/Object.h"

#include <atomic>

namespace VemraDX::platform {
namespace {
std::atomic<std::size_t> liveObjects{0};
}

Object::Object() {
  // Relaxed order is enough, as the count publishes no other data.
  liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
  liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t Object::LiveCount() {
  return liveObjects.load(std::memory_order_relaxed);
}

}  // namespace VemraDX::platform
