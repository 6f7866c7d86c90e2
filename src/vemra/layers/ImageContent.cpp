/*
 * Holds an image and its background colour, and turns them into a bitmap and a brush for drawing.
 * CreateImageBitmap has to succeed in making the bitmap before Draw, which dereferences it; Drop
 * undoes that, while the source and colour stay for making them again.
 */
#include "vemra/layers/ImageContent.h"

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {

ImageContent::ImageContent(std::shared_ptr<DXImageSource> source, Color background)
    : source(NotNull(std::move(source), "image source")), background(background) {}

void ImageContent::CreateImageBitmap(const IDXResources& resources) {
  const auto fitted = source->FitToMaxSize(resources.GetMaxTextureSize());
  const ID2D1DeviceContext& context = resources.GetDeviceContext();
  bitmap = context.CreateBitmapFromWicBitmap(*fitted, context.GetDpi());
  if (background.A != 0) backgroundBrush = context.CreateSolidColorBrush(ColorToColorF(background));
}

void ImageContent::Drop() {
  backgroundBrush.reset();
  bitmap.reset();
}

void ImageContent::Draw(ID2D1DeviceContext& context, const Rect& destination,
                        const std::optional<Rect>& crop) const {
  const D2D_RECT_F place = RectToD2DRect(destination);
  // The background goes first, so that it shows through the transparent parts of the image.
  if (backgroundBrush) context.FillRectangle(place, *backgroundBrush);
  context.DrawBitmap(*bitmap, place, 1, crop ? std::optional(ToBitmapDips(*crop)) : std::nullopt);
}

// Measured against this very bitmap, which may be a scaled copy and carries the DPI of its making.
D2D_RECT_F ImageContent::ToBitmapDips(const Rect& crop) const {
  // An image 8000 pixels wide, held as 4000 pixels at 192 DPI, measures 2000 DIPs. The scale is
  // then 0.25, and a crop edge at 800 moves to 200.
  const float scaleX = bitmap->GetSize().width / static_cast<float>(source->UnscaledSize().width);
  const float scaleY = bitmap->GetSize().height / static_cast<float>(source->UnscaledSize().height);
  const D2D_RECT_F rect = RectToD2DRect(crop);
  return {rect.left * scaleX, rect.top * scaleY, rect.right * scaleX, rect.bottom * scaleY};
}

}  // namespace VemraDX
