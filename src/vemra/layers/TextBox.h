#pragma once

#include <string>

#include "vemra/core/DXFactories.h"
#include "vemra/platform/ui/TextTypes.h"
#include "vemra/platform/ui/Thickness.h"

// How text sits in a padded box: the rules that the text classes share.
namespace VemraDX {

/// What a text layer's format is made from.
struct TextStyle {
  std::wstring fontFamily;
  double fontSize = 0;
  TextAlignment textAlignment = TextAlignment::Left;
  VerticalAlignment verticalAlignment = VerticalAlignment::Top;
};

/// Whether type can be set at this size: above 0, and small enough that the size and the line
/// height both fit a float.
bool IsUsableFontSize(double fontSize);

/// Normal weight, on lines that are 1.2 font sizes apart. Justified text is set flush left. Raises
/// invalid-argument for a size that is not usable.
std::shared_ptr<IDWriteTextFormat> CreateLayerTextFormat(const IDWriteFactory& factory,
                                                         const TextStyle& style,
                                                         const std::wstring& locale);

DWRITE_TEXT_ALIGNMENT ToTextAlignment(TextAlignment alignment);
DWRITE_PARAGRAPH_ALIGNMENT ToParagraphAlignment(VerticalAlignment alignment);

/// The layers show nothing, not even a background, for an empty text or a single space.
inline bool IsBlank(std::wstring_view text) {
  return text.empty() || text == L" ";
}

/// The room that the padding leaves for the text; never negative.
D2D_SIZE_F LayoutBox(Size size, const Thickness& padding);
/// Where that room begins.
D2D_POINT_2F LayoutOrigin(const Thickness& padding);

/// The lines and the padding around them. It spans the whole width, except that it hugs a text
/// which is centred vertically.
D2D_RECT_F BackgroundBox(const DWRITE_TEXT_METRICS& metrics, const TextStyle& style,
                         const Thickness& padding, float boxWidth);

}  // namespace VemraDX
