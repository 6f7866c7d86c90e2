#pragma once

#include <atomic>
#include <cstdint>

namespace VemraDX {

/// Counts changes so that none is lost between a layer's Update and its Draw: one that is counted
/// after the snapshot is still pending when the snapshot has been applied.
class ChangeTracker {
 public:
  void Request() { ++requested; }
  bool IsPending() const { return requested != applied; }
  /// In Update, when what the tracker governs is rebuilt.
  void TakeSnapshot() { snapshot = requested.load(); }
  /// In Draw.
  void Apply() { applied = snapshot.load(); }

 private:
  std::atomic<std::int32_t> requested{0};
  std::atomic<std::int32_t> snapshot{0};
  std::atomic<std::int32_t> applied{0};
};

}  // namespace VemraDX
