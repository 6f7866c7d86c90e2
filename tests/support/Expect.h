#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "vemra/core/Platform.h"
#include "vemra/platform/ui/CoreDispatcher.h"

/// Expects the statement to raise an Exception with this code. The failure ends here.
#define EXPECT_RAISES(code, ...)                                                  \
  EXPECT_EQ(::VemraDX::Handled(::VemraDX::ToHResult([&] { __VA_ARGS__; })), code) \
      << "from " #__VA_ARGS__

namespace VemraDX::test {

using namespace std::chrono_literals;

/// Long enough for a busy machine under a sanitizer. A passing test never waits it out.
inline constexpr std::chrono::seconds Deadline{60};

/// Runs this thread's dispatcher until the condition holds. False after the deadline.
[[nodiscard]] inline bool WaitUntil(const std::function<bool()>& condition) {
  return CoreDispatcher::GetForCurrentThread()->RunUntil(condition, Deadline);
}

}  // namespace VemraDX::test
