#pragma once

#include <cstddef>
#include <functional>

namespace VemraDX::platform {

/// Runs `job`, which must not throw, on a pool thread; RunAsync is the usual way in.
///
/// A job never waits for a free thread, so jobs may block, also on each other. Idle threads retire.
/// At exit every cancellation token is cancelled, and running jobs get a moment to finish.
void RunOnThreadPool(std::function<void()> job);

/// How many threads ParallelFor can keep busy.
std::size_t ProcessorCount();

/// Calls `body` for each index below `count`, spread over the processors with the caller taking
/// its share. Returns when all calls have ended, and raises the first failure among them.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace VemraDX::platform
