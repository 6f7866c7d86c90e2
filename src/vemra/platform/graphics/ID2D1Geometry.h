#pragma once

#include <memory>

#include "vemra/platform/graphics/D2DTypes.h"

namespace VemraDX::platform {

namespace detail {
struct Path;
}

enum D2D1_FILL_MODE { D2D1_FILL_MODE_ALTERNATE, D2D1_FILL_MODE_WINDING };
enum D2D1_PATH_SEGMENT { D2D1_PATH_SEGMENT_NONE, D2D1_PATH_SEGMENT_FORCE_ROUND_LINE_JOIN };
enum D2D1_FIGURE_END { D2D1_FIGURE_END_OPEN, D2D1_FIGURE_END_CLOSED };
enum D2D1_SWEEP_DIRECTION {
  D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE,
  D2D1_SWEEP_DIRECTION_CLOCKWISE,  ///< When y points down.
};
enum D2D1_ARC_SIZE { D2D1_ARC_SIZE_SMALL, D2D1_ARC_SIZE_LARGE };

/// A part of an ellipse, from the current point to `point`. Radii that are too short to span the
/// two grow in proportion; a radius of 0 gives a line, and an arc that ends at its start is empty.
struct D2D1_ARC_SEGMENT {
  D2D_POINT_2F point;
  D2D_SIZE_F size;          ///< The radii.
  float rotationAngle = 0;  ///< Of the ellipse, in degrees clockwise.
  D2D1_SWEEP_DIRECTION sweepDirection = D2D1_SWEEP_DIRECTION_CLOCKWISE;
  D2D1_ARC_SIZE arcSize = D2D1_ARC_SIZE_SMALL;
};

/// Receives the figures of a path; all of them are filled ones. A call out of order is not reported
/// until Close.
class ID2D1GeometrySink {
 public:
  virtual ~ID2D1GeometrySink() = default;

  /// These two hold for the whole path. The defaults are alternate and none.
  virtual void SetFillMode(D2D1_FILL_MODE mode) = 0;
  virtual void SetSegmentFlags(D2D1_PATH_SEGMENT flags) = 0;

  virtual void BeginFigure(D2D_POINT_2F start) = 0;
  virtual void AddLine(D2D_POINT_2F end) = 0;
  virtual void AddBezier(D2D_POINT_2F control1, D2D_POINT_2F control2, D2D_POINT_2F end) = 0;
  virtual void AddQuadraticBezier(D2D_POINT_2F control, D2D_POINT_2F end) = 0;
  virtual void AddArc(const D2D1_ARC_SEGMENT& arc) = 0;
  virtual void EndFigure(D2D1_FIGURE_END end) = 0;

  /// Raises D2DERR_WRONG_STATE after a segment outside a figure, or with a figure still open.
  virtual void Close() = 0;
};

/// A shape, made by ID2D1Factory. It never changes once it is complete, belongs to no device, and
/// may be used on any thread.
class ID2D1Geometry {
 public:
  explicit ID2D1Geometry(std::shared_ptr<const detail::Path> path) : path(std::move(path)) {}

  /// The tight bounds under the transform: curves count, their control points do not. Empty bounds
  /// have left > right.
  D2D_RECT_F GetBounds(const Matrix3x2F& worldTransform = {}) const;

  /// The union, for filling: overlaps are filled once. It takes the same time however many unions
  /// this geometry came from, because no outline is computed. So both geometries need the winding
  /// fill mode (E_NOTIMPL otherwise) and figures that all run the same way round.
  std::shared_ptr<ID2D1Geometry> CombineWithGeometry(const ID2D1Geometry& other) const;

  /// Null for a path whose sink has not been closed.
  const std::shared_ptr<const detail::Path>& GetPath() const { return path; }

 protected:
  std::shared_ptr<const detail::Path> path;
};

/// A shape that is described through a sink, once.
class ID2D1PathGeometry : public ID2D1Geometry,
                          public std::enable_shared_from_this<ID2D1PathGeometry> {
 public:
  ID2D1PathGeometry() : ID2D1Geometry(nullptr) {}

  std::unique_ptr<ID2D1GeometrySink> Open();

 private:
  class Sink;
  bool opened = false;
};

}  // namespace VemraDX::platform
