/*
 * Places a video picture in a rectangle of a texture. The rectangle is checked first, then the
 * largest centred area of the picture's display shape is worked out. If that area is the whole
 * target, the picture is converted straight into it; otherwise it goes through a temporary buffer,
 * and four border strips fill what is left of the rectangle.
 */
#include "vemra/platform/media/detail/FrameTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VemraDX::platform::detail {
namespace {

struct Area {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

Area Checked(const RECT& rect, const PixelBuffer& target) {
  // The signs are tested first, since the casts below would turn a negative edge into a large
  // positive one.
  if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
      static_cast<std::uint32_t>(rect.right) > target.Width() ||
      static_cast<std::uint32_t>(rect.bottom) > target.Height()) {
    throw Exception(E_INVALIDARG, "The video's destination does not lie inside the texture");
  }
  return {static_cast<std::uint32_t>(rect.left), static_cast<std::uint32_t>(rect.top),
          static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

// The largest area of the picture's proportions inside `box`, centred. A side that is within a
// pixel of the box's takes the box's, so that a picture of the right shape fills it.
Area Fitted(SizeU picture, MFRatio pixelAspect, Area box) {
  // A ratio with a zero or negative part counts as square pixels, which also keeps the division
  // from meeting a zero.
  const double aspect = pixelAspect.Numerator > 0 && pixelAspect.Denominator > 0
                            ? double(pixelAspect.Numerator) / pixelAspect.Denominator
                            : 1.0;
  const double width = picture.width * aspect;
  // The tighter side decides. A 720x576 picture with 16:15 pixels displays as 768x576; in a
  // 1920x1080 box the scales are 2.5 and 1.875, so it becomes 1440x1080, with 240 pixels left on
  // each side.
  const double scale = std::min(box.width / width, double(box.height) / picture.height);
  const auto side = [](double length, std::uint32_t limit) {
    const auto rounded = static_cast<std::uint32_t>(std::lround(length));
    // With a limit of 1080, a length of 1079 becomes 1080 but 1078 stays. The lower bound of 1
    // keeps a very thin picture from vanishing.
    return rounded + 1 >= limit ? limit : std::max<std::uint32_t>(rounded, 1);
  };
  const std::uint32_t fittedWidth = side(width * scale, box.width);
  const std::uint32_t fittedHeight = side(picture.height * scale, box.height);
  return {box.x + (box.width - fittedWidth) / 2, box.y + (box.height - fittedHeight) / 2,
          fittedWidth, fittedHeight};
}

// Writes four bytes a pixel in the order blue, green, red, alpha. An area without width or height
// writes nothing, so callers need not test for empty strips.
void Fill(PixelBuffer& target, Area area, MFARGB border) {
  const std::uint8_t pixel[4] = {border.rgbBlue, border.rgbGreen, border.rgbRed, border.rgbAlpha};
  for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
    std::uint8_t* row = target.Row(y) + std::size_t{area.x} * 4;
    for (std::uint32_t x = 0; x < area.width; ++x) std::memcpy(row + std::size_t{x} * 4, pixel, 4);
  }
}

}  // namespace

void TransferPicture(const VideoSample& picture, MFRatio pixelAspect, PixelBuffer& target,
                     const RECT& destination, MFARGB border) {
  const Area box = Checked(destination, target);
  const Area fitted = Fitted(picture.Size(), pixelAspect, box);
  // The box lies inside the target, so a fitted area of the target's size must also start at its
  // corner.
  if (fitted.width == target.Width() && fitted.height == target.Height()) {
    return picture.ConvertInto(target);
  }
  // Letterboxed, or into a part of the texture: through a picture of the fitted size.
  PixelBuffer converted({fitted.width, fitted.height}, target.Format());
  picture.ConvertInto(converted);
  // The strips above and below span the whole box, and those at the sides only the picture's
  // height, so none overlap. An odd leftover pixel goes to the bottom or right, because the
  // offsets round down.
  Fill(target, {box.x, box.y, box.width, fitted.y - box.y}, border);
  Fill(target,
       {box.x, fitted.y + fitted.height, box.width, box.y + box.height - fitted.y - fitted.height},
       border);
  Fill(target, {box.x, fitted.y, fitted.x - box.x, fitted.height}, border);
  Fill(target,
       {fitted.x + fitted.width, fitted.y, box.x + box.width - fitted.x - fitted.width,
        fitted.height},
       border);
  for (std::uint32_t y = 0; y < fitted.height; ++y) {
    std::memcpy(target.Row(fitted.y + y) + std::size_t{fitted.x} * 4, converted.Row(y),
                std::size_t{fitted.width} * 4);
  }
}

}  // namespace VemraDX::platform::detail
