#pragma once

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"

namespace VemraDX {

/// A base size, and where it lands in a target. Any thread.
class IDXViewportOrder {
 public:
  virtual ~IDXViewportOrder() = default;

  bool HasSize() const {
    const Size size = GetSize();
    return size.Width > 0 && size.Height > 0;
  }

  virtual Size GetSize() const = 0;

  /// The base size scaled uniformly to fit the target, and centred in it.
  Rect GetFitRect(double targetWidth, double targetHeight) const {
    const Size size = GetSize();
    return FitRect(size.Width, size.Height, targetWidth, targetHeight);
  }

 protected:
  /// The fit into the resources' present target; all zero while they are not ready.
  Rect ContentBoundsIn(const IDXResources& resources) const {
    return resources.IsReady() ? GetFitRect(resources.GetWidth(), resources.GetHeight()) : Rect{};
  }
};

/// A layer that has a base size of its own.
class IDXViewportOrderLayer : public virtual IDXLayer, public IDXViewportOrder {
 public:
  /// A layer with the same construction data, for the holder that gave `transit`.
  virtual std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) = 0;
};

/// A layer that is placed by another's base size.
class IDXViewportFollowLayer : public virtual IDXLayer {
 public:
  /// A layer of the same class, for the holder that gave `transit`.
  virtual std::shared_ptr<IDXViewportFollowLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit,
      std::shared_ptr<IDXViewportOrder> viewportOrder) = 0;
};

}  // namespace VemraDX
