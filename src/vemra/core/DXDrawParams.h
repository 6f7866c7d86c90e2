#pragma once

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {

/// The view of one pass: a zoom and a pan that a layer applies after fitting itself into the
/// target.
struct DXDrawParams {
  float scaleX = 1;
  float scaleY = 1;
  float offsetX = 0;  ///< In the target's DIPs.
  float offsetY = 0;
  bool flag = false;  ///< The view is being moved, or has not settled yet: draw cheaply.

  Matrix3x2F Matrix() const { return {scaleX, 0, 0, scaleY, offsetX, offsetY}; }
  bool operator==(const DXDrawParams&) const = default;
};

/// Whether the views differ. The flag is not compared.
inline bool AreDifferent(const DXDrawParams& a, const DXDrawParams& b) {
  return AreDifferent(std::array{a.scaleX, a.scaleY, a.offsetX, a.offsetY},
                      std::array{b.scaleX, b.scaleY, b.offsetX, b.offsetY});
}

}  // namespace VemraDX
