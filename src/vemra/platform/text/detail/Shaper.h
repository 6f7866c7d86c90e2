#pragma once

#include <string_view>
#include <vector>

#include "vemra/platform/text/IDWriteTextFormat.h"
#include "vemra/platform/text/IDWriteTextRenderer.h"

namespace VemraDX::platform::detail {

/// How far a font asks a line to reach above and below its baseline, in ems.
struct FontExtent {
  float ascent = 0;  ///< With the gap between lines.
  float descent = 0;
};

/// The smallest piece that a line can be broken into: a character with its marks, or a ligature.
struct Cluster {
  std::vector<DWRITE_GLYPH_RUN::PlacedGlyph> glyphs;  ///< Those with ink, from its left edge.
  double advance = 0;                                 ///< In ems.
  FontExtent extent;
  int bidiLevel = 0;
  bool startsWord = false;  ///< A line may begin here.
  bool isSpace = false;
  bool isTab = false;
};

/// The text between two hard line breaks.
struct Paragraph {
  std::vector<Cluster> clusters;  ///< In the order of the text.
  FontExtent emptyExtent;         ///< Of the format's own font, for a line that holds nothing.
};

/// Chooses fonts and glyphs, at no particular size. Gives at least one paragraph. Any thread: this
/// is the only place that touches the fonts, and it does so under one lock.
std::vector<Paragraph> Shape(std::wstring_view text, const IDWriteTextFormat& format);

}  // namespace VemraDX::platform::detail
