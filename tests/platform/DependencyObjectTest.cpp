/*
 * Defines a small object with two properties and uses it to check the rules of the property
 * system: which thread may touch an object, when observers are told, and what a refused value
 * leaves behind. Setting a property runs its validator, stores the value and then runs the change
 * callback and the observers. Notices that cannot be delivered at once wait in the thread's
 * dispatcher until ProcessEvents or a later change.
 */
#include "vemra/platform/ui/DependencyObject.h"

#include "support/Expect.h"
#include "vemra/platform/base/Async.h"

namespace VemraDX::test {
namespace {

class Dial final : public DependencyObject {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"Test.Dial";

  static const DependencyProperty<int>& LevelProperty() {
    // The static reference makes registration happen once, on the first call.
    static const auto& property =
        DependencyProperty<int>::Register<Dial>(L"Level", 1, &Dial::Limit);
    return property;
  }
  int Level() const { return GetValue(LevelProperty()); }
  void Level(int value) { SetValue(LevelProperty(), value); }

  static const DependencyProperty<int>& TurnsProperty() {
    static const auto& property = DependencyProperty<int>::Register<Dial>(
        L"Turns", 0, [](Dial& dial) { ++dial.turnChanges; }, &Dial::RefuseNegative);
    return property;
  }
  int Turns() const { return GetValue(TurnsProperty()); }
  void Turns(int value) { SetValue(TurnsProperty(), value); }

  int turnChanges = 0;

 private:
  // Sets the property from inside its own change callback. For 12 this stores 10, and the callback
  // runs again; setting 10 to 10 is no change, so the recursion ends there.
  void Limit() { Level(std::min(Level(), 10)); }
  void RefuseNegative(int turns) const {
    if (turns < 0) throw Exception(E_INVALIDARG, "A dial cannot turn back");
  }
};

TEST(Dispatcher, RunsNothingInlineAndHighPriorityFirst) {
  const auto dispatcher = CoreDispatcher::GetForCurrentThread();
  std::string order;
  dispatcher->RunAsync(CoreDispatcherPriority::Normal, [&] { throw Exception(E_FAIL, "a"); });
  dispatcher->RunAsync(CoreDispatcherPriority::Normal, [&] { order += "b"; });
  dispatcher->RunAsync(CoreDispatcherPriority::High, [&] { order += "c"; });
  EXPECT_EQ(order, "");
  // The handler of high priority runs before the one that throws. The exception leaves
  // ProcessEvents with "b" still queued, and the second call runs it.
  EXPECT_RAISES(E_FAIL, dispatcher->ProcessEvents());
  dispatcher->ProcessEvents();
  EXPECT_EQ(order, "cb");
}

TEST(DependencyObject, BelongsToItsThread) {
  const auto dial = std::make_shared<Dial>();
  // RunAsync moves the access to another thread, and Get raises in this one what was thrown there.
  EXPECT_RAISES(RPC_E_WRONG_THREAD, RunAsync([&] { dial->Level(); })->Get());
  EXPECT_RAISES(RPC_E_WRONG_THREAD, RunAsync([&] { dial->Level(2); })->Get());
  EXPECT_EQ(dial->Level(), 1);
}

TEST(DependencyObject, ObserversSeeEveryChangeInOrderAndOutsideLocks) {
  const auto dial = std::make_shared<Dial>();
  std::vector<int> seen;
  const Subscription observer = dial->Observe(Dial::LevelProperty(), [&](const auto& args) {
    EXPECT_FALSE(CriticalSection::AnyHeldByThisThread());
    seen.push_back(args.NewValue);
  });
  // The section is new and guards nothing. Holding it is enough to put off the notice.
  const auto setUnderLock = [&](int level) {
    CriticalSection section;
    const std::lock_guard guard(section);
    dial->Level(level);
  };
  dial->Level(1);
  dial->Level(12);
  setUnderLock(3);
  dial->Level(4);
  setUnderLock(5);
  // Level 1 equals the default and is not announced. The nested change to 10 follows the 12 that
  // caused it. The 3 set under the lock waits until level 4 is set, and is delivered before it;
  // the 5 waits for ProcessEvents.
  EXPECT_EQ(seen, (std::vector{12, 10, 3, 4}));
  dial->Dispatcher().ProcessEvents();
  EXPECT_EQ(seen, (std::vector{12, 10, 3, 4, 5}));
}

TEST(DependencyObject, ARefusedValueIsNeitherStoredNorAnnounced) {
  const auto dial = std::make_shared<Dial>();
  int notices = 0;
  const Subscription observer =
      dial->Observe(Dial::TurnsProperty(), [&](const auto&) { ++notices; });
  dial->Turns(2);
  EXPECT_RAISES(E_INVALIDARG, dial->Turns(-1));
  EXPECT_EQ(dial->Turns(), 2);
  // Delivers anything still waiting, so that a late notice of the refused -1 would be counted
  // below.
  dial->Dispatcher().ProcessEvents();
  EXPECT_EQ(dial->turnChanges, 1);
  EXPECT_EQ(notices, 1);
  dial->Turns(3);
  EXPECT_EQ(dial->Turns(), 3);
  EXPECT_EQ(dial->turnChanges, 2);
  EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace VemraDX::test
