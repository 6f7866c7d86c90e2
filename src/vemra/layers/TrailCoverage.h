#pragma once

#include <memory>
#include <vector>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// The pixels that one trail covers, kept as an alpha mask of the target's size, so that showing
/// the trail is one fill however long it has grown. The pieces that the trail gains are laid into
/// the mask as they come. Only a change of where the trail lands (the context's transform, its
/// resolution, the target's size) draws the whole trail into it again.
///
/// The mask is a device object. It belongs to the holder's drawing thread; a failure leaves no
/// mask behind, and the next Show draws it anew.
class TrailCoverage {
 public:
  /// Notes a piece that the trail has gained. Pieces run clockwise and fill by the winding rule.
  void Add(std::shared_ptr<ID2D1Geometry> piece);

  /// Fills `whole`, the union of all pieces so far, with the brush, under the context's present
  /// transform, which is left as it was. Raises the context's failure to draw the mask.
  void Show(ID2D1DeviceContext& context, const ID2D1Geometry& whole,
            const ID2D1SolidColorBrush& brush);

  /// Gives up the mask; the pieces are in `whole` when it is drawn again.
  void Drop();

 private:
  struct Placement {
    Matrix3x2F transform;
    Dpi dpi;
    SizeU size;
    bool operator==(const Placement&) const = default;
  };

  void Redraw(const ID2D1DeviceContext& context, const Placement& where,
              const ID2D1Geometry& whole);
  void AddPieces();
  void Fill(ID2D1DeviceContext& context, const ID2D1SolidColorBrush& brush) const;

  std::vector<std::shared_ptr<ID2D1Geometry>> pieces;  ///< Not in the mask yet.
  std::shared_ptr<ID2D1BitmapRenderTarget> mask;
  Placement placement;
  D2D_RECT_F extent{};  ///< Around what the mask covers, in DIPs of the target.
};

}  // namespace VemraDX
