#pragma once

#include "vemra/platform/base/Event.h"

namespace VemraDX::platform {

/// The life-cycle notices of one UI thread. The host raises them there, and its panels follow.
class Application {
 public:
  static Application& Current() {
    thread_local Application application;
    return application;
  }

  Event<>& Suspending() { return suspending; }
  Event<>& Resuming() { return resuming; }
  /// The graphics device may have been lost or replaced.
  Event<>& DisplayContentsInvalidated() { return displayContentsInvalidated; }

 private:
  Event<> suspending;
  Event<> resuming;
  Event<> displayContentsInvalidated;
};

}  // namespace VemraDX::platform
