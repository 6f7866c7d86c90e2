#pragma once

#include <memory>
#include <string_view>

#include "vemra/platform/text/IDWriteTextFormat.h"
#include "vemra/platform/text/IDWriteTextLayout.h"

namespace VemraDX::platform {

/// The entry to text layout, in the fonts of the system. Any thread.
class IDWriteFactory {
 public:
  /// A family that is not installed gives a sans-serif font, and characters that a font lacks come
  /// from another. A size that is not positive and finite raises invalid-argument.
  std::shared_ptr<IDWriteTextFormat> CreateTextFormat(std::wstring fontFamily,
                                                      DWRITE_FONT_WEIGHT fontWeight, float fontSize,
                                                      std::wstring locale) const;

  /// Sets `text` in a box, which it may overflow. A side may be 0 or infinite; one that is negative
  /// or not a number raises invalid-argument. Invalid code points show as U+FFFD.
  std::shared_ptr<IDWriteTextLayout> CreateTextLayout(std::wstring_view text,
                                                      const IDWriteTextFormat& format,
                                                      D2D_SIZE_F box) const;
};

/// The one factory that the process shares.
std::shared_ptr<IDWriteFactory> DWriteCreateFactory();

}  // namespace VemraDX::platform
