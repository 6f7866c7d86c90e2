#pragma once

#include <span>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1Factory.h"

// The outlines of replayed pointer marks. All their figures run clockwise and are filled by the
// winding rule, so overlaps are filled once and the geometries can be combined.
namespace VemraDX {

struct Disc {
  static constexpr double MinVisibleRadius = 0.1;

  D2D_POINT_2F centre;
  float radius = 0;

  /// A disc of the given radius, or an invisible one of radius 0 when the radius is not above the
  /// limit. The test comes before narrowing: a radius at the limit would round to a float above it.
  static Disc WithRadius(D2D_POINT_2F centre, double radius) {
    return {centre, radius > MinVisibleRadius ? static_cast<float>(radius) : 0};
  }

  bool IsVisible() const { return radius > MinVisibleRadius; }
};

/// Joins each disc to the next in a straight line.
std::shared_ptr<ID2D1Geometry> BuildStraightChain(const ID2D1Factory& factory,
                                                  std::span<const Disc> discs);

/// Joins each disc to the next along a curve through the centres. A disc that is not visible
/// leaves a gap.
std::shared_ptr<ID2D1Geometry> BuildSmoothChain(const ID2D1Factory& factory,
                                                std::span<const Disc> discs);

}  // namespace VemraDX
