#include "vemra/playback/PlayTimeKeeper.h"

#include <cmath>
#include <sstream>

#include "support/Expect.h"
#include "vemra/platform/base/Clock.h"

namespace VemraDX::test {
namespace {

// Notes the reports as "0 0.1 end", and then does what the test wants of it.
class Receiver final : public IPlayTimerCallback {
 public:
  void OnTimerTick(double seconds) override {
    Note(seconds);
    onTick(seconds);
  }
  void OnTimerEnded() override {
    Note("end");
    onEnded();
  }

  std::string Reports() const {
    const std::lock_guard guard(mutex);
    return reports.str();
  }

  std::function<void(double)> onTick = [](double) {};
  std::function<void()> onEnded = [] {};

 private:
  void Note(const auto& report) {
    const std::lock_guard guard(mutex);
    reports << (reports.tellp() > 0 ? " " : "") << report;
  }

  mutable std::mutex mutex;
  std::ostringstream reports;
};

class PlayTimeKeeperTest : public ::testing::Test {
 protected:
  ~PlayTimeKeeperTest() override {
    if (keeper) keeper->Stop();
  }

  void WaitForDelay() {
    ASSERT_TRUE(WaitUntil([&] { return time.Sleepers() == 1; }));
  }
  void Pass(std::chrono::milliseconds duration) {
    WaitForDelay();
    time.Advance(duration);
  }
  void ExpectReports(const std::string& expected) {
    EXPECT_TRUE(WaitUntil([&] { return receiver->Reports().size() >= expected.size(); }));
    EXPECT_EQ(receiver->Reports(), expected);
  }

  platform::testing::ManualClock time;
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  std::shared_ptr<PlayTimeKeeper> keeper = PlayTimeKeeper::CreateInstance(receiver, 1);
};

TEST_F(PlayTimeKeeperTest, FollowsTheCounterPausesAndEndsPastItsLatestDuration) {
  keeper->Start();
  keeper->Start();
  Pass(99ms);
  Pass(1ms);
  Pass(400ms);
  WaitForDelay();
  keeper->Stop();
  time.Advance(1h);
  EXPECT_EQ(keeper->CurrentTime(), 0.5);

  keeper->Start();
  keeper->Duration(2);
  Pass(1s);
  WaitForDelay();
  keeper->Duration(0.2);
  Pass(100ms);
  ExpectReports("0 0.1 0.5 0.5 1.5 1.6 end");
}

TEST_F(PlayTimeKeeperTest, RewindsOnlyAfterAStopAtTheEnd) {
  keeper->CurrentTime(3);
  keeper->Start();
  ExpectReports("3 end");
  keeper->Start();
  keeper->Stop();
  EXPECT_EQ(receiver->Reports(), "3 end");

  keeper->Start();
  Pass(1s);
  ExpectReports("3 end 0 0 1 end");

  keeper->CurrentTime(2);
  keeper->Stop();
  keeper->Start();
  ExpectReports("3 end 0 0 1 end 2 end");

  keeper->Stop();
  keeper->Duration(5);
  keeper->Start();
  ExpectReports("3 end 0 0 1 end 2 end 2");
}

TEST_F(PlayTimeKeeperTest, StopRightAfterStartReturnsWithNoReportUnderWay) {
  std::atomic<bool> stopped = false;
  receiver->onTick = [&](double) { EXPECT_FALSE(stopped); };
  for (int i = 0; i < 500; ++i) {
    stopped = false;
    keeper->Start();
    keeper->Stop();
    stopped = true;
  }
}

TEST_F(PlayTimeKeeperTest, TheReceiverMayStopAndRestartIt) {
  ManualResetEvent stopReturned;
  std::atomic<int> ends = 0;
  receiver->onEnded = [&] {
    if (++ends > 1) return;
    keeper->Stop();
    keeper->CurrentTime(0.5);
    keeper->Start();
  };
  receiver->onTick = [&](double seconds) {
    if (seconds < 2) return;
    keeper->Stop();
    stopReturned.Set();
  };
  keeper->Start();
  Pass(1s);
  Pass(2s);
  ASSERT_TRUE(stopReturned.WaitFor(Deadline));
  const std::weak_ptr weak = std::exchange(keeper, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return weak.expired(); }));
  // The stop comes in the last report of its run, which still ends.
  EXPECT_EQ(receiver->Reports(), "0 1 end 0.5 2.5 end");
}

// A stop that meets the last report, made by the receiver or by another thread, comes too late to
// hold back the end; so the next start rewinds to 0.
TEST_F(PlayTimeKeeperTest, AStopDuringTheLastReportStillEndsAndTheNextStartRewinds) {
  std::atomic<bool> stopFromReport = false;
  ManualResetEvent inLastReport;
  ManualResetEvent stopping;
  receiver->onTick = [&](double seconds) {
    if (seconds < 1) return;
    if (stopFromReport) return keeper->Stop();
    inLastReport.Set();
    stopping.Wait();
  };
  std::string expected = "0";
  keeper->Start();
  for (int i = 0; i < 300; ++i) {
    stopFromReport = i % 2 == 0;
    Pass(1s);
    if (!stopFromReport) {
      ASSERT_TRUE(inLastReport.WaitFor(Deadline));
      inLastReport.Reset();
      // The report returns while the stop cancels its run.
      stopping.Set();
      keeper->Stop();
      stopping.Reset();
    }
    expected += " 1 end";
    ASSERT_TRUE(WaitUntil([&] { return receiver->Reports().size() >= expected.size(); })) << i;
    ASSERT_EQ(receiver->Reports(), expected) << i;
    keeper->Stop();
    keeper->Start();
    expected += " 0 0";  // The rewind, on this thread, and the first report of the new run.
  }
  WaitForDelay();
  EXPECT_EQ(receiver->Reports(), expected);
}

// The receiver restarts the clock from inside a report, and stops the new run from there too.
TEST_F(PlayTimeKeeperTest, AStopFromAnEarlierRunWaitsForTheRunItStops) {
  ManualResetEvent laterTickBegan;
  ManualResetEvent stopReturned;
  std::atomic<bool> reportOutlivedStop = false;
  receiver->onTick = [&](double seconds) {
    if (seconds != 0.5) return;
    laterTickBegan.Set();
    // A Stop that does not wait returns while this report is still being made.
    if (stopReturned.WaitFor(200ms)) reportOutlivedStop = true;
  };
  receiver->onEnded = [&] {
    keeper->Stop();
    keeper->CurrentTime(0.5);
    keeper->Start();
    EXPECT_TRUE(laterTickBegan.WaitFor(Deadline));
    keeper->Stop();
    stopReturned.Set();
  };
  keeper->Start();
  Pass(1s);
  ASSERT_TRUE(stopReturned.WaitFor(Deadline));
  EXPECT_FALSE(reportOutlivedStop);
  EXPECT_EQ(receiver->Reports(), "0 1 end 0.5");
}

TEST_F(PlayTimeKeeperTest, AFailingReceiverEndsTheRunButNotTheClock) {
  std::atomic<int> ticks = 0;
  receiver->onTick = [&](double) {
    if (++ticks % 2 == 1) throw Exception(E_BOUNDS, "Every other tick fails");
  };
  keeper->CurrentTime(1);
  keeper->Start();
  ExpectReports("1");
  keeper->Stop();
  keeper->Start();
  ExpectReports("1 1 end");

  keeper->Stop();
  EXPECT_RAISES(E_BOUNDS, keeper->Start());  // The rewind is reported on this thread.
  keeper->Stop();
  keeper->Start();
  ExpectReports("1 1 end 0 0");
}

// A length that is not a number is never reached, and a position that is not one would be
// reported on every tick: the clock would never end.
TEST_F(PlayTimeKeeperTest, RefusesTimesThatAreNoneAndKeepsItsOwn) {
  keeper->CurrentTime(0.5);
  for (const double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    EXPECT_RAISES(E_INVALIDARG, keeper->CurrentTime(seconds));
    EXPECT_RAISES(E_INVALIDARG, keeper->Duration(seconds));
    EXPECT_RAISES(E_INVALIDARG, PlayTimeKeeper::CreateInstance(receiver, seconds));
  }
  EXPECT_RAISES(E_INVALIDARG, keeper->Duration(-1));
  EXPECT_RAISES(E_INVALIDARG, PlayTimeKeeper::CreateInstance(receiver, -1));
  EXPECT_EQ(keeper->CurrentTime(), 0.5);
  EXPECT_EQ(keeper->Duration(), 1);

  keeper->CurrentTime(-0.5);  // A position before the start is one.
  keeper->Start();
  Pass(1s);
  Pass(500ms);
  ExpectReports("-0.5 0.5 1 end");
}

TEST_F(PlayTimeKeeperTest, TicksOnToItsEndWithoutOwnerOrReceiver) {
  keeper->Start();
  WaitForDelay();
  const std::weak_ptr weakReceiver = std::exchange(receiver, nullptr);
  const std::weak_ptr weakKeeper = std::exchange(keeper, nullptr);
  EXPECT_TRUE(weakReceiver.expired());
  Pass(500ms);
  Pass(500ms);
  EXPECT_TRUE(WaitUntil([&] { return weakKeeper.expired(); }));
}

}  // namespace
}  // namespace VemraDX::test
