#pragma once

#include <atomic>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Cancellation.h"

namespace VemraDX {

/// Tells the tasks of one clip to stop: the clip's writer sets it after a failure, and cancelling
/// the export sets it too. It only ever goes from clear to set. Any thread.
class ClipCancelFlag {
 public:
  explicit ClipCancelFlag(CancellationToken token = {}) : token(std::move(token)) {}

  void Set() { isSet = true; }
  bool IsSet() const { return isSet || token.IsCanceled(); }
  /// Ends the current task as cancelled once set.
  void ThrowIfSet() const {
    if (IsSet()) CancelCurrentTask();
  }

 private:
  const CancellationToken token;
  std::atomic<bool> isSet{false};
};

/// For writers that may be handed no flag.
inline void ThrowIfCancelled(const ClipCancelFlag* flag) {
  if (flag) flag->ThrowIfSet();
}

}  // namespace VemraDX
