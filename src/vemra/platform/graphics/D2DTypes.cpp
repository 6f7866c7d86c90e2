/*
 * Rotation, inversion and multiplication of affine matrices, computed for row vectors.
 */
#include "vemra/platform/graphics/D2DTypes.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace VemraDX::platform {

Matrix3x2F Matrix3x2F::Rotation(float degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  const auto sine = static_cast<float>(std::sin(radians));
  const auto cosine = static_cast<float>(std::cos(radians));
  return {cosine, sine, -sine, cosine, 0, 0};
}

std::optional<Matrix3x2F> Matrix3x2F::Inverted() const {
  // In double the product of two floats is exact and cannot overflow.
  const double determinant = double{m11} * m22 - double{m12} * m21;
  if (determinant == 0) return std::nullopt;
  const auto divided = [=](double value) { return static_cast<float>(value / determinant); };
  const Matrix3x2F inverse{divided(m22),
                           divided(-m12),
                           divided(-m21),
                           divided(m11),
                           divided(double{m21} * dy - double{m22} * dx),
                           divided(double{m12} * dx - double{m11} * dy)};
  for (const float value :
       {inverse.m11, inverse.m12, inverse.m21, inverse.m22, inverse.dx, inverse.dy}) {
    // A NaN determinant passes the test against zero, and a tiny one can push the quotients beyond
    // float; both end here.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return inverse;
}

Matrix3x2F Matrix3x2F::operator*(const Matrix3x2F& next) const {
  // This matrix's offset is itself a point that next transforms. Translation(10, 0) * Scale(2, 2)
  // gives dx = 20, and the reverse order gives dx = 10.
  const D2D_POINT_2F origin = next.TransformPoint({dx, dy});
  return {m11 * next.m11 + m12 * next.m21,
          m11 * next.m12 + m12 * next.m22,
          m21 * next.m11 + m22 * next.m21,
          m21 * next.m12 + m22 * next.m22,
          origin.x,
          origin.y};
}

}  // namespace VemraDX::platform
