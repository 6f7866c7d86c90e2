/*
 * Implements a lock that serves threads in the order of their tickets, and a flag that threads can
 * wait for. The mutex inside CriticalSection guards its bookkeeping alone and is free while the
 * section is held. Beside it, lock and unlock keep a count for each thread.
 */
#include "vemra/platform/base/Locks.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {
namespace {

// A count, since one thread can hold several sections at once.
thread_local int sectionsHeld = 0;

// ThreadSanitizer checks the order of the locks that it is told about.
#ifdef __SANITIZE_THREAD__
void AnnounceLocked(void* lock) {
  __tsan_mutex_pre_lock(lock, 0);
  __tsan_mutex_post_lock(lock, 0, 0);
}
void AnnounceUnlocking(void* lock) {
  __tsan_mutex_pre_unlock(lock, 0);
  __tsan_mutex_post_unlock(lock, 0);
}
void AnnounceDestroyed(void* lock) {
  __tsan_mutex_destroy(lock, 0);
}
#else
void AnnounceLocked(void*) {}
void AnnounceUnlocking(void*) {}
void AnnounceDestroyed(void*) {}
#endif

}  // namespace

CriticalSection::~CriticalSection() {
  AnnounceDestroyed(&owner);
}

void CriticalSection::lock() {
  {
    std::unique_lock guard(mutex);
    // Tested before a ticket is drawn: a ticket whose thread gave up would stop the queue for
    // good.
    if (owner == std::this_thread::get_id()) {
      throw Exception(E_POSSIBLE_DEADLOCK, "An object was called again from inside its own call");
    }
    const std::uint32_t ticket = nextTicket++;
    // With nowServing at 4, ticket 6 sleeps through the turn of 5. Testing for equality still
    // works when the counters wrap to 0.
    turnChanged.wait(guard, [&] { return nowServing == ticket; });
    owner = std::this_thread::get_id();
  }
  ++sectionsHeld;
  AnnounceLocked(&owner);
}

void CriticalSection::unlock() {
  // Announced while the section is still owned, before the next owner can announce its own lock.
  AnnounceUnlocking(&owner);
  --sectionsHeld;
  const std::lock_guard guard(mutex);
  owner = {};
  ++nowServing;
  // Wakes all, since a single wake could reach a thread whose turn it is not.
  turnChanged.notify_all();
}

bool CriticalSection::AnyHeldByThisThread() {
  return sectionsHeld > 0;
}

void ManualResetEvent::Set() {
  const std::lock_guard guard(mutex);
  isSet = true;
  changed.notify_all();
}

void ManualResetEvent::Reset() {
  const std::lock_guard guard(mutex);
  isSet = false;
}

void ManualResetEvent::Wait() const {
  std::unique_lock guard(mutex);
  // Returns at once when the flag is already set, and sleeps on after a spurious wake.
  changed.wait(guard, [this] { return isSet; });
}

bool ManualResetEvent::WaitFor(std::chrono::nanoseconds timeout) const {
  std::unique_lock guard(mutex);
  return changed.wait_for(guard, timeout, [this] { return isSet; });
}

}  // namespace VemraDX::platform
