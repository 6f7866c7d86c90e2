#include "vemra/platform/graphics/detail/Path.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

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

// Left to itself, a long list would be destroyed by a recursion as deep as it is long.
Path::Part::~Part() {
  while (next.use_count() == 1) next = std::shared_ptr(next->next);
}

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

Path Path::Union(const std::shared_ptr<const Path>& first,
                 const std::shared_ptr<const Path>& second) {
  Path result;
  if (first->parts) {
    result = *first;
  } else {
    result.fillMode = D2D1_FILL_MODE_WINDING;
    result.AddPart(first);
  }
  if (!second->parts) result.AddPart(second);
  for (auto part = second->parts; part; part = part->next) result.AddPart(part->path);
  return result;
}

// Works where the ellipse is the unit circle, and goes from chord to chord. The centre is never
// needed, which keeps an arc with huge radii accurate.
void Path::ArcTo(const D2D1_ARC_SEGMENT& arc) {
  using Vector = std::complex<double>;
  using std::numbers::pi;
  if (arc.point == Current()) return;
  const double radiusX = std::abs(arc.size.width);
  const double radiusY = std::abs(arc.size.height);
  if (radiusX == 0 || radiusY == 0) return LineTo(arc.point);

  const auto unit = [](double angle) { return Vector(std::cos(angle), std::sin(angle)); };
  const Vector start(Current().x, Current().y);
  const Vector end(arc.point.x, arc.point.y);
  const Vector rotation = unit(arc.rotationAngle * pi / 180);
  const Vector upright = (end - start) * std::conj(rotation);
  const Vector chord(upright.real() / radiusX, upright.imag() / radiusY);
  const double growth = std::max(std::abs(chord) / 2, 1.0);
  const double smallSweep = 2 * std::asin(std::abs(chord) / 2 / growth);
  const double sweep = arc.arcSize == D2D1_ARC_SIZE_LARGE ? 2 * pi - smallSweep : smallSweep;
  if (!std::isfinite(sweep)) {
    isFinite = false;
    return LineTo(arc.point);
  }

  const auto along = [&](double heading, double length) {
    const Vector onCircle = unit(heading) * length * growth;
    return Vector(onCircle.real() * radiusX, onCircle.imag() * radiusY) * rotation;
  };
  const auto toPoint = [](Vector at) {
    return D2D_POINT_2F{static_cast<float>(at.real()), static_cast<float>(at.imag())};
  };
  // One cubic for each quarter turn, with some slack for the rounding of a half circle's ends.
  const int count = 1 + static_cast<int>(sweep / (pi / 2 + 0.02));
  const double step = sweep / count;
  const double turn = arc.sweepDirection == D2D1_SWEEP_DIRECTION_CLOCKWISE ? step : -step;
  const double reach = 4 * std::tan(step / 4) / 3;
  double heading = std::arg(chord) - turn * count / 2;
  Vector from = start;
  for (int i = 1; i <= count; ++i, heading += turn) {
    const Vector to = i == count ? end : from + along(heading + turn / 2, 2 * std::sin(step / 2));
    CurveTo(toPoint(from + along(heading, reach)), toPoint(to - along(heading + turn, reach)),
            toPoint(to));
    from = to;
  }
}

Path Path::Transformed(const Matrix3x2F& matrix) const {
  Path result{.isFinite = isFinite, .fillMode = fillMode, .roundJoins = roundJoins, .isDot = isDot};
  result.steps.reserve(StepCount());
  ForEachPart([&](const Path& part) {
    for (Step step : part.steps) {
      for (D2D_POINT_2F& point : step.points) point = matrix.TransformPoint(point);
      result.Add(step);
    }
  });
  return result;
}

// A cubic under an affine map is the cubic of the mapped points, so the extremes are found after
// the mapping.
D2D_RECT_F Path::TightBounds(const Matrix3x2F& matrix) const {
  D2D_RECT_F bounds = EmptyBounds;
  D2D_POINT_2F from;
  ForEachPart([&](const Path& part) {
    for (const auto& [verb, points] : part.steps) {
      const D2D_POINT_2F to[3] = {matrix.TransformPoint(points[0]),
                                  matrix.TransformPoint(points[1]),
                                  matrix.TransformPoint(points[2])};
      if (verb == Verb::Curve) {
        IncludeExtremes(from.x, to[0].x, to[1].x, to[2].x, bounds.left, bounds.right);
        IncludeExtremes(from.y, to[0].y, to[1].y, to[2].y, bounds.top, bounds.bottom);
      }
      from = to[2];
      Include(from, bounds);
    }
  });
  return bounds;
}

void Path::Add(const Step& step) {
  steps.push_back(step);
  for (const D2D_POINT_2F& point : step.points) {
    Include(point, hull);
    isFinite = isFinite && std::isfinite(point.x) && std::isfinite(point.y);
  }
}

void Path::AddPart(const std::shared_ptr<const Path>& path) {
  if (path->steps.empty()) return;
  auto part = std::make_shared<Part>();
  part->path = path;
  part->next = std::move(parts);
  parts = std::move(part);
  stepsInParts += path->steps.size();
  Include({path->hull.left, path->hull.top}, hull);
  Include({path->hull.right, path->hull.bottom}, hull);
  isFinite = isFinite && path->isFinite;
}

}  // namespace VemraDX::platform::detail
