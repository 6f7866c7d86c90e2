#pragma once

#include <optional>

#include "vemra/core/IDXResources.h"
#include "vemra/layers/DXImageSource.h"

namespace VemraDX {

/// An image over a background colour, with the device objects that draw them: what both image
/// layers show. It is used under its layer's lock.
class ImageContent {
 public:
  /// A null source raises invalid-argument.
  ImageContent(std::shared_ptr<DXImageSource> source, Color background);

  const std::shared_ptr<DXImageSource>& Source() const { return source; }
  Color Background() const { return background; }

  /// Decodes the image, within the device's limit. When only the brush fails, the image can still
  /// be drawn.
  void CreateImageBitmap(const IDXResources& resources);
  void Drop();
  bool HasBitmap() const { return bitmap != nullptr; }

  /// `crop` is in the pixels of the unscaled image, and defaults to all of it.
  void Draw(ID2D1DeviceContext& context, const Rect& destination,
            const std::optional<Rect>& crop = {}) const;

 private:
  D2D_RECT_F ToBitmapDips(const Rect& crop) const;

  const std::shared_ptr<DXImageSource> source;
  const Color background;
  std::shared_ptr<ID2D1Bitmap> bitmap;
  std::shared_ptr<ID2D1SolidColorBrush> backgroundBrush;
};

}  // namespace VemraDX
