/*
 * Checks the arguments of text formats and layouts before it builds them. A format only stores its
 * settings; text is set when CreateTextLayout hands them to Typeset, whose result the layout
 * keeps.
 */
#include "vemra/platform/text/IDWriteFactory.h"

#include <cmath>

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/text/detail/Typesetter.h"

namespace VemraDX::platform {

std::shared_ptr<IDWriteTextFormat> IDWriteFactory::CreateTextFormat(std::wstring fontFamily,
                                                                    DWRITE_FONT_WEIGHT fontWeight,
                                                                    float fontSize,
                                                                    std::wstring locale) const {
  ThrowIfFaultInjected(Call::CreateTextFormat);
  // Negated so that NaN, which compares false with everything, is refused along with 0, negative
  // sizes and infinity.
  if (!(fontSize > 0 && std::isfinite(fontSize))) {
    throw Exception(E_INVALIDARG, "A font size has to be finite and greater than 0");
  }
  return std::make_shared<IDWriteTextFormat>(
      IDWriteTextFormat{std::move(fontFamily), fontWeight, fontSize, std::move(locale)});
}

std::shared_ptr<IDWriteTextLayout> IDWriteFactory::CreateTextLayout(std::wstring_view text,
                                                                    const IDWriteTextFormat& format,
                                                                    D2D_SIZE_F box) const {
  ThrowIfFaultInjected(Call::CreateTextLayout);
  // Infinity passes here, unlike in a font size; NaN fails the comparison and is refused.
  if (!(box.width >= 0 && box.height >= 0)) {
    throw Exception(E_INVALIDARG, "A side of the text's box is negative or not a number");
  }
  return std::make_shared<IDWriteTextLayout>(detail::Typeset(text, format, box));
}

std::shared_ptr<IDWriteFactory> DWriteCreateFactory() {
  // Initialised once, even when several threads make the first call together.
  static Immortal<std::shared_ptr<IDWriteFactory>> shared(std::make_shared<IDWriteFactory>());
  return *shared;
}

}  // namespace VemraDX::platform
