#pragma once

#include "vemra/core/DXDrawParams.h"

namespace VemraDX {

/// Something that a holder draws. Only the holder calls these operations, never two at once, and a
/// layer never calls back into it. A panel calls the first three on the UI thread and the others on
/// its render thread, so a layer guards whatever its own methods share with them.
class IDXLayer {
 public:
  virtual ~IDXLayer() = default;

  /// Drops everything that belongs to the present device or target.
  virtual void ReleaseDeviceResources() = 0;

  /// Makes the device objects anew; or nothing, while the resources are not ready.
  virtual void CreateDeviceResources() = 0;

  /// The target was resized on the same device: makes what is missing or depends on the size.
  virtual void EnsureDeviceResources() = 0;

  /// Whether the layer has changed since it was drawn. Asked in every pass, with the holder's time.
  virtual bool IsDirty(double seconds) = 0;

  /// Prepares for Draw. False means not ready, and then nothing at all is drawn in this pass.
  virtual bool Update(DXDrawParams params) = 0;

  /// Draws into the resources' device context. It sets the transform that it needs, leaves no clip
  /// pushed, and does not begin, end or clear.
  virtual void Draw() = 0;
};

}  // namespace VemraDX
