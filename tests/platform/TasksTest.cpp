/*
 * Exercises the lock, the task pool, failure reasons, cancellation, delays and the parallel loop
 * of the base library. Tasks run on pool threads and hand their result or failure to whoever calls
 * Get or WhenAll. Where timing matters, the tests wait for a state or move a manual clock instead
 * of trusting to sleeps.
 */
#include <latch>
#include <thread>

#include "support/Expect.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Clock.h"

namespace VemraDX::test {
namespace {

TEST(CriticalSection, RefusesItsOwnerAndDoesNotStarveAWaiter) {
  CriticalSection section;
  {
    const std::lock_guard guard(section);
    EXPECT_RAISES(E_POSSIBLE_DEADLOCK, section.lock());
  }
  // An unfair lock lets a thread that asks again at once win nearly every time.
  std::atomic<int> turns{0};
  const auto greedy = RunAsync([&](const CancellationToken& token) {
    while (!token.IsCanceled()) {
      const std::lock_guard guard(section);
      ++turns;
      std::this_thread::sleep_for(2ms);
    }
  });
  int prompt = 0;
  for (int i = 0; i < 20; ++i) {
    // A new turn means that the greedy task has just counted while holding the section, so the
    // lock below has to wait for it.
    ASSERT_TRUE(WaitUntil([&, seen = turns.load()] { return turns > seen; }));
    const int before = turns;
    const std::lock_guard guard(section);
    // The count changes only under the section, so it stands still here. At most one more turn may
    // slip in between reading it and getting the lock; more than half of the 20 rounds must manage
    // that, which leaves room for the scheduler.
    prompt += turns - before <= 1;
  }
  greedy->Cancel();
  // The task uses the section and the counter by reference, so it must end before they go.
  greedy->Wait();
  EXPECT_GT(prompt, 10);
}

TEST(Tasks, ThePoolGrowsWhileItsTasksBlock) {
  constexpr int Count = 40;
  // No task returns until all 40 have arrived, so a pool that stopped at fewer threads would hang
  // here.
  std::latch allRunning(Count);
  std::vector<std::shared_ptr<IAsyncInfo>> tasks;
  for (int i = 0; i < Count; ++i) tasks.push_back(RunAsync([&] { allRunning.arrive_and_wait(); }));
  WhenAll(tasks);
}

TEST(Tasks, AFailureKeepsItsCodeAndReason) {
  const auto task = RunAsync([] {
    ThrowIfFailed(ToHResult([] { throw Exception(E_BOUNDS, "too far"); }), "Cannot walk");
  });
  try {
    task->Get();
    FAIL();
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.HResult(), E_BOUNDS);
    EXPECT_STREQ(failure.what(), "Cannot walk: too far");
  }
  EXPECT_EQ(task->Status(), AsyncStatus::Error);
}

// A failure that is let go of takes its reason along; one that is raised uses up what was kept.
TEST(Tasks, AReasonBelongsToTheFailureThatGaveIt) {
  const auto raise = [](HRESULT result) -> std::string {
    try {
      ThrowIfFailed(result, "Cannot walk");
    } catch (const Exception& failure) {
      return failure.what();
    }
    return "nothing";
  };
  const auto tooFar = [] { throw Exception(E_BOUNDS, "too far"); };
  const std::string bare = "Cannot walk: error 0x8000000B";
  IgnoreFailure(tooFar);
  EXPECT_EQ(raise(E_BOUNDS), bare);
  EXPECT_EQ(Handled(ToHResult(tooFar)), E_BOUNDS);
  EXPECT_EQ(raise(E_BOUNDS), bare);
  EXPECT_EQ(ToHResult(tooFar), E_BOUNDS);
  // Raising E_FAIL does not borrow the reason kept for E_BOUNDS, but it does use it up, so the
  // next line finds none.
  EXPECT_EQ(raise(E_FAIL), "Cannot walk: error 0x80004005");
  EXPECT_EQ(raise(E_BOUNDS), bare);

  const HRESULT kept = ToHResult(tooFar);
  EXPECT_EQ(Handled(E_FAIL), E_FAIL);  // Another code's reason stays.
  EXPECT_EQ(raise(kept), "Cannot walk: too far");
}

TEST(Tasks, WaitsEndAtTheFirstFailureOrCancellation) {
  // Nobody completes this action, so a WhenAll that returns has not waited for it.
  const auto neverEnds = std::make_shared<IAsyncAction>();
  EXPECT_RAISES(E_FAIL, WhenAll({neverEnds, RunAsync([] { throw std::runtime_error("no"); })}));

  CancellationSource source;
  source.Cancel();
  // The token is canceled before the task is made, so its body must not run at all.
  const auto neverBegins = RunAsync([] { ADD_FAILURE(); }, source.Token());
  EXPECT_RAISES(E_CANCELED, WhenAll({neverEnds, neverBegins}));
  EXPECT_EQ(neverBegins->Status(), AsyncStatus::Canceled);

  EXPECT_RAISES(E_CANCELED, neverEnds->Get(source.Token()));
  EXPECT_TRUE(neverEnds->Token().IsCanceled());
}

TEST(Tasks, ADelayFollowsTheManualClockAndItsToken) {
  platform::testing::ManualClock clock;
  const auto delay = [](const CancellationToken& token) { Delay(100ms, token); };
  const auto fires = RunAsync(delay);
  const auto canceled = RunAsync(delay);
  // Both delays must be asleep before the clock moves, or a late one would count its 100 ms from a
  // later time.
  ASSERT_TRUE(WaitUntil([&] { return clock.Sleepers() == 2; }));
  clock.Advance(99ms);
  canceled->Cancel();
  EXPECT_RAISES(E_CANCELED, canceled->Get());
  EXPECT_EQ(fires->Status(), AsyncStatus::Started);
  clock.Advance(1ms);
  fires->Get();
}

TEST(Tasks, ParallelForVisitsEachIndexOnceAndRaisesAFailure) {
  std::vector<int> visits(100);
  EXPECT_RAISES(E_BOUNDS, ParallelFor(visits.size(), [&](std::size_t index) {
                  ++visits[index];
                  // Thrown after the visit is counted: index 7 fails, yet all 100 entries must be
                  // 1.
                  if (index == 7) throw Exception(E_BOUNDS, "seven");
                }));
  EXPECT_EQ(visits, std::vector<int>(100, 1));
}

}  // namespace
}  // namespace VemraDX::test
