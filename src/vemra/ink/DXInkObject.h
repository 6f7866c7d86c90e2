#pragma once

#include <limits>

#include "vemra/core/IDXResources.h"
#include "vemra/ink/IInkObject.h"

namespace VemraDX {

/// Draws one public ink object. It belongs to one layer, and is called under that layer's lock.
class DXInkObject {
 public:
  /// A box with nothing in it, which any other box holds.
  static constexpr D2D_RECT_F NoBox{
      std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

  struct MaskResult {
    std::uint32_t drawnPoints = 0;  ///< Still `fromPoint` when nothing was drawn.
    D2D1_COLOR_F color;             ///< What to fill the mask with.
    /// Holds every pixel that the drawing may have changed, with its antialiasing, in the units of
    /// the target's transform. NoBox when nothing was drawn.
    D2D_RECT_F changed = NoBox;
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

  /// Whether its colour's alpha is exactly 1 or 0, so that it is drawn with the copy blend. That
  /// does not make a second drawing harmless: an antialiased edge drawn twice comes out thicker.
  virtual bool IsOpaqueOrClear() const = 0;

  /// Draws what follows the first `fromPoint` points, and leaves its blend set on the target. For a
  /// stroke in progress it answers the `fromPoint` to go on with. A constant-width stroke in
  /// progress covers its joint with the last drawing again, so the layer draws such strokes only
  /// into a mask, and into its caches only once they are finished.
  virtual std::uint32_t Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) = 0;
  /// The same shape in opaque black, into a mask that holds this object alone. Going on from
  /// `fromPoint` covers no edge of the earlier drawing twice.
  virtual MaskResult DrawMask(ID2D1RenderTarget& target, std::uint32_t fromPoint) = 0;

  /// The live object, not a copy.
  virtual std::shared_ptr<IInkObject> GetInkObject() const = 0;
};

/// A finished drawing object without device objects; or null, when `object` is not one of the two
/// stroke classes.
std::shared_ptr<DXInkObject> CreateDXInkObject(const std::shared_ptr<IDXResources>& resources,
                                               const std::shared_ptr<IInkObject>& object);

}  // namespace VemraDX
