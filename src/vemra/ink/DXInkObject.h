#pragma once

#include "vemra/core/IDXResources.h"
#include "vemra/ink/IInkObject.h"

namespace VemraDX {

/// Draws one public ink object. It belongs to one layer, and is called under that layer's lock.
class DXInkObject {
 public:
  struct MaskResult {
    std::uint32_t drawnPoints = 0;  ///< Still `fromPoint` when nothing was drawn.
    D2D1_COLOR_F color;             ///< What to fill the mask with.
  };

  virtual ~DXInkObject() = default;

  virtual Guid Id() const = 0;
  virtual void RenewId() = 0;
  virtual bool HasDeviceResources() const = 0;
  /// Ends the input.
  virtual void Finish() = 0;
  virtual void ReleaseDeviceResources() = 0;
  virtual void CreateDeviceResources() = 0;
  virtual void EnsureDeviceResources() = 0;

  /// Whether it replaces the pixels it covers, so that drawing a piece twice does no harm.
  virtual bool IsOpaqueOrClear() const = 0;

  /// Draws what follows the first `fromPoint` points, and leaves its blend set on the target. For a
  /// stroke in progress it answers the `fromPoint` to go on with.
  virtual std::uint32_t Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) = 0;
  /// The same shape in opaque black.
  virtual MaskResult DrawMask(ID2D1RenderTarget& target, std::uint32_t fromPoint) = 0;

  /// The live object, not a copy.
  virtual std::shared_ptr<IInkObject> GetInkObject() const = 0;
};

/// A finished drawing object without device objects; or null, when `object` is not one of the two
/// stroke classes.
std::shared_ptr<DXInkObject> CreateDXInkObject(const std::shared_ptr<IDXResources>& resources,
                                               const std::shared_ptr<IInkObject>& object);

}  // namespace VemraDX
