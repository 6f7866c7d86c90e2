#pragma once

#include <functional>

#include "vemra/export/ClipCancelFlag.h"
#include "vemra/platform/base/Async.h"

namespace VemraDX {

/// Runs two jobs at once on the thread pool, and returns when both have ended. When either fails,
/// `flag` is set so that the other stops at its next check. What raises is a real failure when
/// there is one, the first job's before the second's, and only otherwise the cancellation: a
/// failure always wins over the cancellation that it caused.
void RunPair(const std::function<void()>& first, const std::function<void()>& second,
             ClipCancelFlag& flag, const CancellationToken& token);

}  // namespace VemraDX
