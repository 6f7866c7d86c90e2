#pragma once

#include <atomic>

#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

/// The colour of a layer's brush property, held by shared_ptr. Any thread may use it. Changing its
/// colour notifies nobody.
class SolidColorBrush {
 public:
  explicit SolidColorBrush(platform::Color color = {}) : color(color) {}

  platform::Color Color() const { return color; }
  void Color(platform::Color value) { color = value; }

 private:
  std::atomic<platform::Color> color;
};

}  // namespace VemraDX::platform
