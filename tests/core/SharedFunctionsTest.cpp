/*
 * Checks the helpers for layout, text formatting, time spans and language, and the play timer,
 * against worked values. Two tests run out of memory on purpose: one limits the address space of a
 * child process, the other makes the copy of the result fail. The language test changes the
 * environment of the whole process, and the timer test moves a manual clock instead of waiting.
 */
#include "vemra/core/SharedFunctions.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "core/FailingAllocations.h"
#include "support/Expect.h"
#include "support/Picture.h"
#include "vemra/core/PlayTimer.h"
#include "vemra/platform/base/Clock.h"

namespace VemraDX::test {
namespace {

TEST(SharedFunctions, FitRectCentres) {
  // The smaller of 800 / 1600 and 600 / 900 sets the scale, 0.5, and the 150 left over in height
  // is halved to give y 75.
  EXPECT_EQ(FitRect(1600, 900, 800, 600), (Rect{0, 75, 800, 450}));
  EXPECT_EQ(FitRect(100, 100, 300, 200), (Rect{50, 0, 200, 200}));
  EXPECT_EQ(FitRect(0, 100, 300, 200), (Rect{150, 0, 0, 200}));
  EXPECT_TRUE(std::isnan(FitRect(0, 0, 300, 200).Width));
  EXPECT_RAISES(E_INVALIDARG, FitRect(100, 100, -1, 200));
}

TEST(SharedFunctions, FitSizeRoundsButKeepsAThinSide) {
  EXPECT_EQ(FitSize(3000, 4000, 2048), (SizeU{1536, 2048}));
  EXPECT_EQ(FitSize(5, 3, 4), (SizeU{4, 2}));
  // The short side would be 2048 / 10000, about 0.2, and round to 0, so it is held at 1.
  EXPECT_EQ(FitSize(10000, 1, 2048), (SizeU{2048, 1}));
  // 2e9 times 1e6 does not fit into 32 bits, so the product needs a wider type.
  EXPECT_EQ(FitSize(4'000'000'000, 2'000'000'000, 1'000'000), (SizeU{1'000'000, 500'000}));
  EXPECT_EQ(FitSize(0, 0, 10), (SizeU{10, 0}));
}

TEST(SharedFunctions, DifferencesBelowTheLimitAndNaNDoNotCount) {
  // A comparison with NaN is false, so it cannot count as a difference.
  EXPECT_FALSE(AreDifferent({1, 1, 0, 0}, {1, NAN, 0, 1e-11F}));
  EXPECT_TRUE(AreDifferent({1, 1, 0, 0}, {1, 1, 0, 1e-9F}));
}

TEST(SharedFunctions, FormatsTextOfAnyLength) {
  EXPECT_EQ(FormatString(L"%lf", 12.5), L"12.500000");
  EXPECT_EQ(FormatString(L"%1000d", 1).size(), 1000U);
  EXPECT_EQ(FormatString(L"%s", "\xFF"), L"");
}

TEST(SharedFunctions, FormatsTextsLongerThanSixteenMillionCharacters) {
  constexpr int Length = 1 << 24;
  const std::wstring text = FormatString(L"%*ls", Length, L"x");
  ASSERT_EQ(text.size(), std::size_t{Length});
  EXPECT_EQ(text.find_first_not_of(L' '), text.size() - 1);
  EXPECT_EQ(text.back(), L'x');

  // More room is no help for a character that has no wide form, once the text reaches it.
  EXPECT_EQ(FormatString(L"%5000d%s", 1, "\xFF"), L"");
}

// In a process of its own, whose address space is then too small for a long text.
TEST(SharedFunctionsDeathTest, ATextThatDoesNotFitIntoMemoryIsAnError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    // The limit is what is mapped already plus 128 MiB. The text alone takes 64 MiB at four bytes
    // a character, so a buffer and its copy cannot both fit.
    limit.rlim_cur = pages * sysconf(_SC_PAGESIZE) + (std::uint64_t{128} << 20);
    setrlimit(RLIMIT_AS, &limit);
    EXPECT_RAISES(E_OUTOFMEMORY, FormatString(L"%*ls", 1 << 24, L"x"));
    // The parent sees only the exit code, so a failed expectation in the child has to be passed on
    // through it.
    std::exit(::testing::Test::HasFailure());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(SharedFunctions, ATextWhoseCopyDoesNotFitIntoMemoryIsAnError) {
  constexpr int Length = 1 << 20;
  // The buffer that the text is formatted into is not made by new, but the returned copy is.
  const FailingAllocations failing(std::size_t{Length} * sizeof(wchar_t));
  try {
    const std::wstring text = FormatString(L"%*ls", Length, L"x");
    ADD_FAILURE() << "A text of " << text.size() << " characters";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.HResult(), E_OUTOFMEMORY);
  }
}

TEST(SharedFunctions, SecondsTruncateOrAreRefused) {
  // A tick is 100 ns: -1.9 ticks are cut towards zero to -1.
  EXPECT_EQ(SecondsToTimeSpan(-0.00000019).count(), -1);
  EXPECT_EQ(ValidSeconds(-2.5), -2.5);
  EXPECT_EQ(ValidDurationSeconds(0), 0);
  EXPECT_RAISES(E_INVALIDARG, ValidDurationSeconds(-1e-9));
  // 1e12 s would be 1e19 ticks, more than the 9.2e18 that 64 signed bits hold.
  for (const double seconds : {1e12, -HUGE_VAL, std::nan("")}) {
    EXPECT_FALSE(FitsTimeSpan(seconds));
    EXPECT_RAISES(E_INVALIDARG, SecondsToTimeSpan(seconds));
    EXPECT_RAISES(E_INVALIDARG, ValidSeconds(seconds));
    EXPECT_RAISES(E_INVALIDARG, ValidDurationSeconds(seconds));
  }
}

TEST(SharedFunctions, TheLanguageComesFromTheLocaleVariables) {
  setenv("LANGUAGE", "de_AT.UTF-8:fr", 1);
  EXPECT_EQ(GetPreferredLanguageTag(), L"de-AT");
  setenv("LANGUAGE", "C", 1);
  EXPECT_EQ(GetPreferredLanguageTag(), L"en-US");
  unsetenv("LANGUAGE");
}

TEST(PlayTimer, CountsOnFromItsOffset) {
  platform::testing::ManualClock clock;
  const auto timer = PlayTimer::CreateInstance();
  clock.Advance(2s);
  EXPECT_EQ(timer->Time(), 2);
  // The 2 s counted so far are dropped: 5 + 0.25 = 5.25.
  timer->Reset(5);
  clock.Advance(250ms);
  EXPECT_EQ(timer->Time(), 5.25);
}

}  // namespace
}  // namespace VemraDX::test
