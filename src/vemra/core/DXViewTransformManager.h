#pragma once

#include <shared_mutex>

#include "vemra/core/Platform.h"

namespace VemraDX {

/// A zoom about the anchor, followed by a pan in DIPs.
struct DXViewTransform {
  float scaleX = 1;
  float scaleY = 1;
  float translationX = 0;
  float translationY = 0;
  bool operator==(const DXViewTransform&) const = default;
};

/// A transition between two transforms, and how far it has come.
struct DXViewTransformState {
  Point anchor{0.5F, 0.5F};  ///< As fractions of the panel's size.
  Point fromScale{1, 1};
  Point fromTranslation;
  Point toScale{1, 1};
  Point toTranslation;
  double progress = 1;

  DXViewTransform Current() const;
};

/// A panel's view transform. The UI thread changes it, and the render loop reads whole states.
class DXViewTransformManager {
 public:
  DXViewTransformState GetTransformState() const;

  /// A non-finite anchor or progress is ignored, and so is a progress at which the view would
  /// overflow a float: the view keeps the last finite one. So the view in effect is always finite.
  void SetAnchor(float x, float y);
  /// Raises invalid-argument, changing nothing, for a value that is not finite.
  void SetTransform(float scaleX, float scaleY, float translationX, float translationY);

  /// Starts a transition, at progress 0, from the transform in effect, and returns that transform.
  /// Raises invalid-argument, changing nothing, for a value that is not finite.
  DXViewTransform AnimateTransform(float scaleX, float scaleY, float translationX,
                                   float translationY);
  void SetProgress(double progress);

 private:
  void Publish();

  mutable std::shared_mutex lock;
  DXViewTransformState published;
  DXViewTransformState master;
};

}  // namespace VemraDX
