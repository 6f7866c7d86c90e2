#include "vemra/layers/TrajectoryShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace VemraDX {
namespace {

// Enough for a curve across the screen to look smooth. Without a bound, tiny discs that lie far
// apart would ask for any number.
constexpr double MaxIntermediateDiscs = 64;

// A disc counts as enclosed by another once their radii differ by this much of their distance. Just
// short of 1, the ends of the large arc would be too close together to fix its circle.
constexpr double EnclosedRatio = 0.999;

double Distance(D2D_POINT_2F a, D2D_POINT_2F b) {
  return std::hypot(double{a.x} - b.x, double{a.y} - b.y);
}

D2D_POINT_2F RotateVector(D2D_POINT_2F vector, float degrees) {
  return Matrix3x2F::Rotation(degrees).TransformPoint(vector);
}

D2D_POINT_2F CatmullRom(D2D_POINT_2F p0, D2D_POINT_2F p1, D2D_POINT_2F p2, D2D_POINT_2F p3,
                        float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  const auto mix = [&](float D2D_POINT_2F::*axis) {
    return 0.5F * (p0.*axis * (2 * t2 - t3 - t) + p1.*axis * (3 * t3 - 5 * t2 + 2) +
                   p2.*axis * (t + 4 * t2 - 3 * t3) + p3.*axis * (t3 - t2));
  };
  return {mix(&D2D_POINT_2F::x), mix(&D2D_POINT_2F::y)};
}

D2D_POINT_2F OnRim(const Disc& disc, D2D_POINT_2F direction) {
  return {disc.centre.x + disc.radius * direction.x, disc.centre.y + disc.radius * direction.y};
}

// One figure over both discs and all that lies between their outer tangents.
void BuildCapsuleFigure(ID2D1GeometrySink& sink, Disc small, Disc large) {
  if (small.radius > large.radius) std::swap(small, large);
  const double distance = Distance(small.centre, large.centre);
  if (!std::isfinite(distance + small.radius + large.radius)) return;

  // The tangents touch both rims this far to either side of the axis. Going by the angle stays
  // accurate for nearly equal radii, where the point in which the tangents meet is far away.
  D2D_POINT_2F axis{1, 0};
  float degrees = 90;
  if (const double growth = large.radius - small.radius; growth < distance * EnclosedRatio) {
    axis = {static_cast<float>((small.centre.x - large.centre.x) / distance),
            static_cast<float>((small.centre.y - large.centre.y) / distance)};
    degrees = static_cast<float>(std::acos(growth / distance) * 180 / std::numbers::pi);
  } else {
    small = large;  // As under a resting pointer: the large disc is all there is to see.
  }

  const D2D_POINT_2F left = RotateVector(axis, -degrees);
  const D2D_POINT_2F right = RotateVector(axis, degrees);
  sink.BeginFigure(OnRim(small, left));
  sink.AddArc({.point = OnRim(small, right), .size = {small.radius, small.radius}});
  sink.AddLine(OnRim(large, right));
  sink.AddArc({.point = OnRim(large, left),
               .size = {large.radius, large.radius},
               .arcSize = D2D1_ARC_SIZE_LARGE});
  sink.EndFigure(D2D1_FIGURE_END_CLOSED);
}

// Joins `from` and `to` along the curve that comes from `before` and goes on to `after`.
void BuildCurve(ID2D1GeometrySink& sink, D2D_POINT_2F before, const Disc& from, const Disc& to,
                D2D_POINT_2F after) {
  const double room = Distance(from.centre, to.centre) / (from.radius + to.radius);
  const int count = room >= 1 ? static_cast<int>(std::min(room, MaxIntermediateDiscs)) : 0;
  Disc previous = from;
  for (int i = 1; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count + 1);
    const Disc next{CatmullRom(before, from.centre, to.centre, after, t),
                    from.radius + (to.radius - from.radius) * t};
    BuildCapsuleFigure(sink, std::exchange(previous, next), next);
  }
  BuildCapsuleFigure(sink, previous, to);
}

// Calls `join(sink, i)` to connect each disc i to the one before it.
template <class Join>
std::shared_ptr<ID2D1Geometry> BuildChain(const ID2D1Factory& factory, std::size_t count,
                                          Join join) {
  const auto path = factory.CreatePathGeometry();
  const auto sink = path->Open();
  sink->SetSegmentFlags(D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN);
  sink->SetFillMode(D2D1_FILL_MODE_WINDING);
  for (std::size_t i = 1; i < count; ++i) join(*sink, i);
  sink->Close();
  return path;
}

}  // namespace

std::shared_ptr<ID2D1Geometry> BuildStraightChain(const ID2D1Factory& factory,
                                                  std::span<const Disc> discs) {
  return BuildChain(factory, discs.size(), [&](ID2D1GeometrySink& sink, std::size_t i) {
    BuildCapsuleFigure(sink, discs[i - 1], discs[i]);
  });
}

std::shared_ptr<ID2D1Geometry> BuildSmoothChain(const ID2D1Factory& factory,
                                                std::span<const Disc> discs) {
  return BuildChain(factory, discs.size(), [&](ID2D1GeometrySink& sink, std::size_t i) {
    if (!discs[i - 1].IsVisible() || !discs[i].IsVisible()) return;
    if (i == 1 || i + 1 == discs.size()) return BuildCapsuleFigure(sink, discs[i - 1], discs[i]);
    BuildCurve(sink, discs[i - 2].centre, discs[i - 1], discs[i], discs[i + 1].centre);
  });
}

}  // namespace VemraDX
