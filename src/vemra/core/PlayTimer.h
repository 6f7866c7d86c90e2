#pragma once

#include "vemra/core/Platform.h"

namespace VemraDX {

/// A stopwatch that runs from its creation. One thread at a time.
class PlayTimer final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.PlayTimer";

  static std::shared_ptr<PlayTimer> CreateInstance();
  explicit PlayTimer(Key);

  /// Counts on from `seconds`.
  void Reset(double seconds);

  /// In seconds.
  double Time() const;

 private:
  const std::int64_t frequency;
  std::int64_t start;
  double offset = 0;
};

}  // namespace VemraDX
