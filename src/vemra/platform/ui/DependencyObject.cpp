#include "vemra/platform/ui/DependencyObject.h"

#include "vemra/platform/base/Locks.h"

namespace VemraDX::platform {

void DependencyObject::AnnounceChange(const std::function<void()>& callback,
                                      std::function<void()> notice) {
  // An observer may drop the last reference to this object.
  const auto keepAlive = weak_from_this().lock();
  // Queued first, so that changes made by the callback are reported after this one.
  notices.push_back(std::move(notice));
  try {
    callback();
  } catch (...) {
    DeliverNoticesLater();
    throw;
  }
  DeliverNotices();
}

void DependencyObject::DeliverNotices() {
  if (CriticalSection::AnyHeldByThisThread()) return DeliverNoticesLater();
  while (!notices.empty()) {
    const auto notice = std::move(notices.front());
    notices.pop_front();
    notice();
  }
}

void DependencyObject::DeliverNoticesLater() {
  dispatcher->RunAsync(CoreDispatcherPriority::High, [this, weak = weak_from_this()] {
    if (const auto alive = weak.lock()) DeliverNotices();
  });
}

}  // namespace VemraDX::platform
