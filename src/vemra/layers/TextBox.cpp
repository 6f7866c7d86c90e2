/*
 * Works out how text sits in a padded box: which font sizes can be used, the text format, the room
 * for the layout and the background behind the lines. CreateLayerTextFormat checks the size with
 * IsUsableFontSize before narrowing it to float. LayoutBox, LayoutOrigin and BackgroundBox must be
 * given the same padding to agree with each other.
 */
#include "vemra/layers/TextBox.h"

#include <algorithm>
#include <limits>

namespace VemraDX {
namespace {

// In font sizes.
constexpr float LineHeight = 1.2F;
constexpr float HuggingMargin = 0.3F;

// Centred and justified text share the margin equally between both sides.
float ShareOfMarginOnTheLeft(TextAlignment alignment) {
  if (alignment == TextAlignment::Left) return 0;
  return alignment == TextAlignment::Right ? 1 : 0.5F;
}

}  // namespace

bool IsUsableFontSize(double fontSize) {
  // Tested in double, so that a size beyond a float's range is refused before it is narrowed. The
  // property layer caches its size as a float already, where such a size has become infinite.
  constexpr double largest = std::numeric_limits<float>::max();
  // The first test also refuses NaN, the second infinity, and the last a size so tiny that it
  // becomes 0 as a float.
  return fontSize > 0 && fontSize * LineHeight <= largest && static_cast<float>(fontSize) > 0;
}

std::shared_ptr<IDWriteTextFormat> CreateLayerTextFormat(const IDWriteFactory& factory,
                                                         const TextStyle& style,
                                                         const std::wstring& locale) {
  if (!IsUsableFontSize(style.fontSize)) {
    throw Exception(
        E_INVALIDARG,
        "A font size has to be greater than 0, and small enough for its lines to be measured");
  }
  const auto size = static_cast<float>(style.fontSize);
  auto format = factory.CreateTextFormat(style.fontFamily, DWRITE_FONT_WEIGHT_NORMAL, size, locale);
  format->lineSpacing = {static_cast<float>(style.fontSize * LineHeight), size};
  // Justified text keeps the format's default alignment, which in DirectWrite is leading.
  if (style.textAlignment != TextAlignment::Justify) {
    format->textAlignment = ToTextAlignment(style.textAlignment);
  }
  format->paragraphAlignment = ToParagraphAlignment(style.verticalAlignment);
  return format;
}

DWRITE_TEXT_ALIGNMENT ToTextAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Center: return DWRITE_TEXT_ALIGNMENT_CENTER;
    case TextAlignment::Right: return DWRITE_TEXT_ALIGNMENT_TRAILING;
    case TextAlignment::Justify: return DWRITE_TEXT_ALIGNMENT_JUSTIFIED;
    default: return DWRITE_TEXT_ALIGNMENT_LEADING;
  }
}

DWRITE_PARAGRAPH_ALIGNMENT ToParagraphAlignment(VerticalAlignment alignment) {
  switch (alignment) {
    case VerticalAlignment::Center: return DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
    case VerticalAlignment::Bottom: return DWRITE_PARAGRAPH_ALIGNMENT_FAR;
    default: return DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
  }
}

D2D_SIZE_F LayoutBox(Size size, const Thickness& padding) {
  // A padding that is not a number leaves no room either, rather than a box that cannot be laid
  // out.
  const auto room = [](float side) { return side > 0 ? side : 0.0F; };
  // A width of 200 with 20 of padding on each side leaves 160; a width of 30 leaves 0.
  return {room(size.Width - padding.Horizontal()), room(size.Height - padding.Vertical())};
}

D2D_POINT_2F LayoutOrigin(const Thickness& padding) {
  return {static_cast<float>(padding.Left), static_cast<float>(padding.Top)};
}

D2D_RECT_F BackgroundBox(const DWRITE_TEXT_METRICS& metrics, const TextStyle& style,
                         const Thickness& padding, float boxWidth) {
  // The text is drawn lower by the top padding, so both paddings extend the bottom. With top 0,
  // height 24 and paddings of 5, the box ends at 34 and the text fills 5 to 29.
  const auto bottom =
      static_cast<float>(metrics.top + metrics.height + padding.Top + padding.Bottom);
  if (style.verticalAlignment != VerticalAlignment::Center) {
    return {0, metrics.top, boxWidth, bottom};
  }
  // The metrics' width leaves out trailing spaces, so their width is added to the margin. At size
  // 20 without such spaces, extra is 6.
  const float extra = static_cast<float>(style.fontSize * HuggingMargin) +
                      std::max(0.0F, metrics.widthIncludingTrailingWhitespace - metrics.width);
  // For centred text with left 40, width 100, side paddings of 10 and extra 6, the box runs from
  // 37 to 163. The text is drawn from 50 to 150, which leaves 13 on either side.
  const float left = metrics.left - extra * ShareOfMarginOnTheLeft(style.textAlignment);
  const auto right =
      static_cast<float>(left + metrics.width + padding.Left + padding.Right + extra);
  return {left, metrics.top, right, bottom};
}

}  // namespace VemraDX
