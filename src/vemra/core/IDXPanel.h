#pragma once

#include "vemra/core/DXViewTransformManager.h"

namespace VemraDX {

/// Zooms and pans everything that a panel shows. UI thread; it never waits for a pass.
class IDXPanel {
 public:
  virtual ~IDXPanel() = default;

  /// How far the transition of AnimateTransform has come. The host moves it from 0 to 1. The
  /// property keeps any value, but one at which the view would not be finite leaves the view where
  /// it was.
  virtual double TransitionPoint() const = 0;
  virtual void TransitionPoint(double value) = 0;

  /// The point that zooming leaves in place, as fractions of the panel's size.
  virtual Point TransformOrigin() const = 0;
  virtual void TransformOrigin(Point value) = 0;

  /// Takes effect at once. The translation is in DIPs.
  virtual void SetTransform(float scaleX, float scaleY, float translationX, float translationY) = 0;

  /// Sets the goal of a new transition, and returns the transform in effect, where it starts.
  virtual DXViewTransform AnimateTransform(float scaleX, float scaleY, float translationX,
                                           float translationY) = 0;
};

}  // namespace VemraDX
