#pragma once

#include <optional>
#include <string>

namespace VemraDX::platform {

/// From 100 (thin) over 400 (normal) and 700 (bold) to 950. The family's nearest face is used.
using DWRITE_FONT_WEIGHT = int;
inline constexpr DWRITE_FONT_WEIGHT DWRITE_FONT_WEIGHT_NORMAL = 400;

enum DWRITE_TEXT_ALIGNMENT {
  DWRITE_TEXT_ALIGNMENT_LEADING,
  DWRITE_TEXT_ALIGNMENT_TRAILING,
  DWRITE_TEXT_ALIGNMENT_CENTER,
  DWRITE_TEXT_ALIGNMENT_JUSTIFIED,  ///< Widens the spaces of each line that was wrapped.
};

enum DWRITE_PARAGRAPH_ALIGNMENT {
  DWRITE_PARAGRAPH_ALIGNMENT_NEAR,
  DWRITE_PARAGRAPH_ALIGNMENT_FAR,
  DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
};

enum DWRITE_WORD_WRAPPING {
  DWRITE_WORD_WRAPPING_WRAP = 0,  ///< Between words, and inside one that is wider than the box.
  DWRITE_WORD_WRAPPING_NO_WRAP = 1,
  DWRITE_WORD_WRAPPING_WHOLE_WORD = 3,  ///< Between words only.
};

/// The same height for every line, whatever fonts it holds.
struct DWRITE_LINE_SPACING {
  float height = 0;
  float baseline = 0;  ///< From the top of the line.
};

/// How text is set, in DIPs. Paragraphs run from left to right, in the upright face of normal
/// width. A layout copies what it needs, so a later change does not reach it.
struct IDWriteTextFormat {
  const std::wstring fontFamily;
  const DWRITE_FONT_WEIGHT fontWeight;
  const float fontSize;
  const std::wstring locale;  ///< Chooses among fonts and glyph forms, as for Han characters.

  DWRITE_TEXT_ALIGNMENT textAlignment = DWRITE_TEXT_ALIGNMENT_LEADING;
  DWRITE_PARAGRAPH_ALIGNMENT paragraphAlignment = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
  DWRITE_WORD_WRAPPING wordWrapping = DWRITE_WORD_WRAPPING_WRAP;
  std::optional<DWRITE_LINE_SPACING> lineSpacing;  ///< Without it a line is as high as its fonts.
};

}  // namespace VemraDX::platform
