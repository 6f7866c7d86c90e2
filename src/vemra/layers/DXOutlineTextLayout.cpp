/*
 * Lays out a block of text and has it drawn with an outline. Measure must succeed once before Draw
 * does anything: it builds a temporary layout to find the size, then stores the text and padding.
 * Draw builds another layout for whatever box it is given and sends it through the renderer. The
 * two share one cached text format, which is made anew when it is gone or the style differs from
 * its key.
 */
#include "vemra/layers/DXOutlineTextLayout.h"

#include <algorithm>
#include <cmath>

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

// A weight that is not one of the named ones becomes normal: 700 stays 700, but 650 gives 400.
DWRITE_FONT_WEIGHT ToFontWeight(FontWeight weight) {
  using namespace FontWeights;
  constexpr FontWeight Named[] = {Thin,     ExtraLight, Light,     SemiLight, Normal,    Medium,
                                  SemiBold, Bold,       ExtraBold, Black,     ExtraBlack};
  return std::ranges::count(Named, weight) != 0 ? weight.Weight : DWRITE_FONT_WEIGHT_NORMAL;
}

DWRITE_WORD_WRAPPING ToWordWrapping(TextWrapping wrapping) {
  switch (wrapping) {
    case TextWrapping::Wrap: return DWRITE_WORD_WRAPPING_WRAP;
    case TextWrapping::WrapWholeWords: return DWRITE_WORD_WRAPPING_WHOLE_WORD;
    default: return DWRITE_WORD_WRAPPING_NO_WRAP;
  }
}

// An infinite or NaN side leaves the needed one. The result never shrinks: 94 needed with 60
// available stays 94.
float Stretched(float needed, float available) {
  return std::isfinite(available) ? std::max(needed, available) : needed;
}

}  // namespace

std::shared_ptr<DXOutlineTextLayout> DXOutlineTextLayout::CreateInstance() {
  return std::make_shared<DXOutlineTextLayout>(Key{});
}

DXOutlineTextLayout::DXOutlineTextLayout(Key) : locale(GetPreferredLanguageTag()) {
  Handled(factories->CreateFactories());  // Without them, Measure raises.
}

// The colours are not in the format key, so changing them keeps the cached format.
void DXOutlineTextLayout::SetFillColor(Color color) {
  renderer.fillColor = ColorToColorF(color);
}

void DXOutlineTextLayout::SetOutlineColor(Color color) {
  renderer.outlineColor = ColorToColorF(color);
}

// The horizontal alignment affects only the returned size and is not stored; the vertical one also
// goes into the format. Text 83.4 wide with a padding of 5 on each side needs ceil(93.4) = 94, and
// Stretch with 200 available makes that 200.
Size DXOutlineTextLayout::Measure(HorizontalAlignment horizontalAlignment,
                                  VerticalAlignment verticalAlignment, TextAlignment textAlignment,
                                  Size availableSize, Thickness newPadding, double fontSize,
                                  TextWrapping textWrapping,
                                  const std::shared_ptr<FontFamily>& fontFamily,
                                  FontWeight fontWeight, std::wstring newText) {
  (void)ValidPadding(newPadding, "An outlined text's padding");
  EnsureTextFormat({verticalAlignment, textAlignment, NotNull(fontFamily, "font family")->Source(),
                    fontSize, fontWeight, textWrapping});
  const auto layout = factories->DWriteFactory().CreateTextLayout(
      newText, *textFormat, LayoutBox(availableSize, newPadding));
  // A padding may take from the text's room, but not more than all of it, and a huge one may not
  // leave a size that no image can have.
  Size size = ValidExtent(Size{std::ceil(layout->GetMetrics().width + newPadding.Horizontal()),
                               std::ceil(layout->GetMetrics().height + newPadding.Vertical())},
                          "An outlined text's size with its padding");
  if (horizontalAlignment == HorizontalAlignment::Stretch) {
    size.Width = Stretched(size.Width, availableSize.Width);
  }
  if (verticalAlignment == VerticalAlignment::Stretch) {
    size.Height = Stretched(size.Height, availableSize.Height);
  }
  // Stored only after the last step that can raise, which is what keeps the earlier text and
  // padding after a failure.
  padding = newPadding;
  text = std::move(newText);
  measurePending = false;
  return size;
}

void DXOutlineTextLayout::Draw(ID2D1DeviceContext& context, float width, float height) {
  if (measurePending) return;
  // The format may have been released since Measure, or dropped by a failed one, so it is made
  // again from the key.
  EnsureTextFormat(key);
  const auto layout = factories->DWriteFactory().CreateTextLayout(
      text, *textFormat, LayoutBox({width, height}, padding));
  ThrowIfFailed(layout->Draw(&context, renderer, LayoutOrigin(padding)), "Cannot draw the text");
}

void DXOutlineTextLayout::EnsureTextFormat(const FormatKey& wanted) {
  if (textFormat && wanted == key) return;
  textFormat.reset();
  // If this raises, no format is cached but the key is still the earlier one, so the next Draw can
  // rebuild from it.
  textFormat = factories->DWriteFactory().CreateTextFormat(
      wanted.fontFamily, ToFontWeight(wanted.fontWeight), static_cast<float>(wanted.fontSize),
      locale);
  textFormat->wordWrapping = ToWordWrapping(wanted.textWrapping);
  textFormat->textAlignment = ToTextAlignment(wanted.textAlignment);
  textFormat->paragraphAlignment = ToParagraphAlignment(wanted.verticalAlignment);
  key = wanted;
}

}  // namespace VemraDX
