#pragma once

#include <optional>

namespace VemraDX::platform {

/// At this resolution one DIP is one pixel.
inline constexpr float DefaultDpi = 96;

struct D2D_POINT_2F {
  float x = 0;
  float y = 0;
  bool operator==(const D2D_POINT_2F&) const = default;
};

struct D2D_SIZE_F {
  float width = 0;
  float height = 0;
  bool operator==(const D2D_SIZE_F&) const = default;
};

struct D2D_RECT_F {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const D2D_RECT_F&) const = default;
};

struct D2D1_ELLIPSE {
  D2D_POINT_2F point;
  float radiusX = 0;
  float radiusY = 0;
};

/// A colour with straight alpha, each part from 0 to 1.
struct D2D1_COLOR_F {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
  bool operator==(const D2D1_COLOR_F&) const = default;
};

struct Dpi {
  float x = DefaultDpi;
  float y = DefaultDpi;
  bool operator==(const Dpi&) const = default;
};

/// An affine transform of row vectors: `a * b` applies a first. The default is the identity.
struct D2D_MATRIX_3X2_F {
  float m11 = 1;
  float m12 = 0;
  float m21 = 0;
  float m22 = 1;
  float dx = 0;
  float dy = 0;

  static D2D_MATRIX_3X2_F Identity() { return {}; }
  static D2D_MATRIX_3X2_F Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
  static D2D_MATRIX_3X2_F Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  /// About the origin, and clockwise when y points down.
  static D2D_MATRIX_3X2_F Rotation(float degrees);

  D2D_POINT_2F TransformPoint(D2D_POINT_2F point) const {
    return {point.x * m11 + point.y * m21 + dx, point.x * m12 + point.y * m22 + dy};
  }

  /// Nothing when the matrix is singular, or it or its inverse is not finite.
  std::optional<D2D_MATRIX_3X2_F> Inverted() const;

  D2D_MATRIX_3X2_F operator*(const D2D_MATRIX_3X2_F& next) const;
  bool operator==(const D2D_MATRIX_3X2_F&) const = default;
};

using Matrix3x2F = D2D_MATRIX_3X2_F;

}  // namespace VemraDX::platform
