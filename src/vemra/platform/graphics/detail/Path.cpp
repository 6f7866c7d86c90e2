#include "vemra/platform/graphics/detail/Path.h"

#include <algorithm>
#include <cmath>

namespace VemraDX::platform::detail {
namespace {

// How far along its tangents a cubic's control points lie when it follows a quarter circle.
constexpr float Kappa = 0.5522847498F;

void Include(float value, float& low, float& high) {
  low = std::min(low, value);
  high = std::max(high, value);
}

void Include(D2D_POINT_2F point, D2D_RECT_F& bounds) {
  Include(point.x, bounds.left, bounds.right);
  Include(point.y, bounds.top, bounds.bottom);
}

// Includes the places where one coordinate of a cubic turns round.
void IncludeExtremes(double p0, double p1, double p2, double p3, float& low, float& high) {
  const double a = p3 - 3 * p2 + 3 * p1 - p0;
  const double b = 2 * (p2 - 2 * p1 + p0);
  const double c = p1 - p0;
  // This form of the roots stays accurate when a is close to 0. Missing ones come out non-finite.
  const double q = -(b + std::copysign(std::sqrt(b * b - 4 * a * c), b)) / 2;
  for (const double t : {q / a, c / q}) {
    if (!(t > 0 && t < 1)) continue;
    const double s = 1 - t;
    const double value = s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
    Include(static_cast<float>(value), low, high);
  }
}

}  // namespace

Path Path::Ellipse(const D2D1_ELLIPSE& ellipse) {
  const auto at = [&](float x, float y) {
    return D2D_POINT_2F{ellipse.point.x + x * ellipse.radiusX,
                        ellipse.point.y + y * ellipse.radiusY};
  };
  Path path;
  path.roundJoins = true;
  path.isDot = ellipse.radiusX == 0 && ellipse.radiusY == 0;
  path.steps.reserve(6);
  path.MoveTo(at(1, 0));
  path.CurveTo(at(1, Kappa), at(Kappa, 1), at(0, 1));
  path.CurveTo(at(-Kappa, 1), at(-1, Kappa), at(-1, 0));
  path.CurveTo(at(-1, -Kappa), at(-Kappa, -1), at(0, -1));
  path.CurveTo(at(Kappa, -1), at(1, -Kappa), at(1, 0));
  path.Close();
  return path;
}

void Path::AddRectangle(const D2D_RECT_F& rect) {
  MoveTo({rect.left, rect.top});
  LineTo({rect.right, rect.top});
  LineTo({rect.right, rect.bottom});
  LineTo({rect.left, rect.bottom});
  Close();
}

Path Path::Transformed(const Matrix3x2F& matrix) const {
  Path result = *this;
  result.steps.clear();
  result.hull = EmptyBounds;
  for (Step step : steps) {
    for (D2D_POINT_2F& point : step.points) point = matrix.TransformPoint(point);
    result.Add(step);
  }
  return result;
}

D2D_RECT_F Path::TightBounds() const {
  D2D_RECT_F bounds = EmptyBounds;
  D2D_POINT_2F from;
  for (const auto& [verb, to] : steps) {
    if (verb == Verb::Curve) {
      IncludeExtremes(from.x, to[0].x, to[1].x, to[2].x, bounds.left, bounds.right);
      IncludeExtremes(from.y, to[0].y, to[1].y, to[2].y, bounds.top, bounds.bottom);
    }
    from = to[2];
    Include(from, bounds);
  }
  return bounds;
}

void Path::Add(const Step& step) {
  steps.push_back(step);
  for (const D2D_POINT_2F& point : step.points) {
    Include(point, hull);
    isFinite = isFinite && std::isfinite(point.x) && std::isfinite(point.y);
  }
}

}  // namespace VemraDX::platform::detail
