#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "vemra/platform/graphics/ID2D1Geometry.h"

namespace VemraDX::platform::detail {

/// The bounds of no point at all.
inline constexpr D2D_RECT_F EmptyBounds{
    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

/// The outline behind a geometry, as lines and cubic curves.
struct Path {
  enum class Verb : std::uint8_t { Move, Line, Curve, Close };

  /// A curve has two control points before its end. The other steps hold their end three times.
  struct Step {
    Verb verb;
    D2D_POINT_2F points[3];
  };

  /// A link in the list of a union's parts. Unions share the tails of their lists.
  struct Part {
    ~Part();

    std::shared_ptr<const Path> path;  ///< Not a union itself.
    std::shared_ptr<const Part> next;
  };

  static Path Ellipse(const D2D1_ELLIPSE& ellipse);
  /// The figures of both, under the winding rule. The cost depends only on `second`.
  static Path Union(const std::shared_ptr<const Path>& first,
                    const std::shared_ptr<const Path>& second);

  void MoveTo(D2D_POINT_2F point) { Add({Verb::Move, {point, point, point}}); }
  void LineTo(D2D_POINT_2F point) { Add({Verb::Line, {point, point, point}}); }
  void CurveTo(D2D_POINT_2F control1, D2D_POINT_2F control2, D2D_POINT_2F end) {
    Add({Verb::Curve, {control1, control2, end}});
  }
  void ArcTo(const D2D1_ARC_SEGMENT& arc);
  void Close() { Add({Verb::Close, {Current(), Current(), Current()}}); }
  void AddRectangle(const D2D_RECT_F& rect);
  D2D_POINT_2F Current() const { return steps.back().points[2]; }

  Path Transformed(const Matrix3x2F& matrix) const;
  /// Of the path under the matrix.
  D2D_RECT_F TightBounds(const Matrix3x2F& matrix = {}) const;

  /// Calls `visit` for the path itself and for each of its parts.
  template <class Visit>
  void ForEachPart(Visit visit) const {
    visit(*this);
    for (const Part* part = parts.get(); part; part = part->next.get()) visit(*part->path);
  }
  std::size_t StepCount() const { return steps.size() + stepsInParts; }

  std::vector<Step> steps;
  std::shared_ptr<const Part> parts;  ///< A union has these in place of steps.
  std::size_t stepsInParts = 0;
  D2D_RECT_F hull = EmptyBounds;  ///< Holds every point, control points included.
  bool isFinite = true;
  D2D1_FILL_MODE fillMode = D2D1_FILL_MODE_ALTERNATE;
  bool roundJoins = false;
  bool isDot = false;  ///< An ellipse without extent, which any stroke shows as a round dot.

 private:
  void Add(const Step& step);
  void AddPart(const std::shared_ptr<const Path>& path);
};

}  // namespace VemraDX::platform::detail
