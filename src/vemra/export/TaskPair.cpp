#include "vemra/export/TaskPair.h"

#include <array>
#include <memory>

namespace VemraDX {

void RunPair(const std::function<void()>& first, const std::function<void()>& second,
             ClipCancelFlag& flag, const CancellationToken& token) {
  const auto start = [&](const std::function<void()>& job) {
    return RunAsync(
        [&flag, job] {
          try {
            job();
          } catch (...) {
            flag.Set();
            throw;
          }
        },
        token);
  };
  // The jobs refer to the flag, so both must have ended before this returns.
  const std::array tasks{start(first), start(second)};
  for (const auto& task : tasks) {
    task->Wait();
    // A task that was cancelled before it began has not set the flag.
    if (task->Status() != AsyncStatus::Completed) flag.Set();
  }
  for (const auto& task : tasks) {
    if (task->Status() == AsyncStatus::Error) task->ThrowIfUnsuccessful();
  }
  for (const auto& task : tasks) task->ThrowIfUnsuccessful();
}

}  // namespace VemraDX
