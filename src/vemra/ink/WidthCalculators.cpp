#include "vemra/ink/WidthCalculators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Hosts store these widths: rearranging a formula changes its rounding.
namespace VemraDX {
namespace {

// The library's single-precision functions can be one unit off in the last place, and by another
// unit on another processor. Computed in double precision and rounded once, the result is the float
// nearest to the true value but for ties too rare to meet.
float Pow(float base, double exponent) {
  return static_cast<float>(std::pow(double{base}, exponent));
}

float Cos(float angle) {
  return static_cast<float>(std::cos(double{angle}));
}

// NaN comes only from the overflow of an enormous speed, so it counts as the top.
float ClampedToUnit(float value) {
  return value < 1 ? std::max(value, 0.0F) : 1;
}

float SpeedFactor(float speed) {
  return Pow(ClampedToUnit(speed / 2500), 1.5);
}

float SpeedCurve(float speed) {
  const float x = speed / 3000;
  return ClampedToUnit(2 * x * x * x - 5 * x * x + 4 * x);
}

float BrushWidthCurve(float y, float size) {
  const float slowness = 0.5F + 0.5F * Cos(std::numbers::pi_v<float> * y);
  return std::min(0.5F + (0.3F + 1.4F * slowness) * size, 50.0F);
}

}  // namespace

float PenWidthCalculator::InitialWidth() const {
  return 3 * unit;
}

float PenWidthCalculator::NextWidth(float speed, float) {
  const float factor = SpeedFactor(speed);
  smoothedSpeed =
      factor < smoothedSpeed ? (smoothedSpeed + factor) * 0.5F : (factor + 4 * smoothedSpeed) / 5;
  return (0.5F + 1.8F * smoothedSpeed * (size + 1)) * unit;
}

float BrushWidthCalculator::InitialWidth() const {
  return size * unit;
}

float BrushWidthCalculator::NextWidth(float speed, float) {
  const float y = SpeedCurve(speed);
  smoothedSpeed = hasPrevious ? (y + 6 * smoothedSpeed) / 7 : y;
  hasPrevious = true;
  return BrushWidthCurve(smoothedSpeed, size) * unit;
}

}  // namespace VemraDX
