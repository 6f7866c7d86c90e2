#pragma once

#include <map>
#include <memory>

#include <pango/pango.h>

#include "vemra/platform/base/detail/GLib.h"
#include "vemra/platform/text/detail/Glyph.h"

namespace VemraDX::platform::detail {

/// All fonts are loaded at this one size, in pixels, and what they give is scaled. So no font size
/// can overflow Pango's integers, and each glyph is read only once.
inline constexpr double LoadedEmSize = 1024;

/// Reads glyphs out of fonts, and keeps them up to a bound. Use it under the font map's lock.
class GlyphCache {
 public:
  /// Null for a glyph without ink.
  std::shared_ptr<const Glyph> Get(PangoFont* font, PangoGlyph index, bool isColor);

 private:
  struct Entry {
    GObjectHandle<PangoFont> font;  // Keeps the key's address from being used again.
    std::shared_ptr<const Glyph> glyph;
  };

  std::map<std::pair<PangoFont*, PangoGlyph>, Entry> entries;
  std::size_t bytes = 0;
};

}  // namespace VemraDX::platform::detail
