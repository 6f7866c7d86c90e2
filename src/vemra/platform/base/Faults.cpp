/*
 * Lets a test make coming calls of one kind report a failure. A Fault stores a plan in a shared
 * map, InjectedFault counts it down from any thread, and the destructor empties it again.
 */
#include "vemra/platform/base/Faults.h"

#include <atomic>
#include <map>
#include <mutex>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform {
namespace {

struct Plan {
  HRESULT result = S_OK;
  int remaining = 0;
};

// Outside tests there is never a plan, and a call pays only for reading this.
std::atomic<int> planCount{0};

std::mutex mutex;
Immortal<std::map<Call, Plan>> plans;

template <class Use>
auto WithPlan(Call call, Use use) {
  const std::lock_guard guard(mutex);
  // A call without a plan gets an empty one here, with nothing remaining, and so succeeds.
  return use((*plans)[call]);
}

}  // namespace

HRESULT InjectedFault(Call call) {
  if (planCount == 0) return S_OK;
  return WithPlan(call, [](Plan& plan) {
    // With times = 2, two calls get the result and the third gets S_OK.
    if (plan.remaining == 0) return S_OK;
    --plan.remaining;
    return plan.result;
  });
}

void ThrowIfFaultInjected(Call call) {
  ThrowIfFailed(InjectedFault(call), "Injected fault");
}

namespace testing {

Fault::Fault(Call call, HRESULT result, int times) : call(call) {
  WithPlan(call, [&](Plan& plan) { plan = {result, times}; });
  // Counted after the plan is stored, so a thread that sees the count finds the plan.
  ++planCount;
}

Fault::~Fault() {
  WithPlan(call, [](Plan& plan) { plan = {}; });
  --planCount;
}

int Fault::Remaining() const {
  return WithPlan(call, [](const Plan& plan) { return plan.remaining; });
}

}  // namespace testing
}  // namespace VemraDX::platform
