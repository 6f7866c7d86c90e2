/*
 * Turns text into paragraphs of clusters measured in ems, with Pango choosing fonts and glyphs.
 * Calls go to one static Shaper, whose Pango context and glyph cache are shared under its mutex.
 * SelectFont first puts the format's font and language into the context; ShapeParagraph then
 * itemizes each paragraph by them, and ShapeItem fills the clusters glyph by glyph.
 */
#include "vemra/platform/text/detail/Shaper.h"

#include <algorithm>
#include <mutex>

#include <pango/pangocairo.h>

#include "vemra/platform/base/Globalization.h"
#include "vemra/platform/text/detail/GlyphCache.h"

namespace VemraDX::platform::detail {
namespace {

// Pango counts in 1/1024 of a pixel, so an em is 1024 * 1024 = 1048576 units, and an advance of
// 524288 becomes 0.5 em.
constexpr double UnitsPerEm = LoadedEmSize * PANGO_SCALE;
constexpr PangoGlyph MissingGlyph = 0;

float ToEms(int units) {
  return static_cast<float>(units / UnitsPerEm);
}

void FreeItems(GList* items) {
  g_list_free_full(items, [](void* item) { pango_item_free(static_cast<PangoItem*>(item)); });
}

// A break at the end leaves an empty last paragraph: "a\r\nb\n" gives "a", "b" and "". An empty
// text gives one empty paragraph.
std::vector<std::string> SplitParagraphs(std::wstring_view text) {
  std::vector<std::string> paragraphs;
  while (true) {
    const std::size_t end = text.find_first_of(L"\n\v\f\r\x85\u2028\u2029");
    std::wstring paragraph(text.substr(0, end));
    // Pango would take a null for the end of the text. The word joiner is just as invisible.
    std::ranges::replace(paragraph, L'\0', L'\u2060');
    paragraphs.push_back(ToUtf8(paragraph));
    if (end == text.npos) return paragraphs;
    text.remove_prefix(end + (text.substr(end, 2) == L"\r\n" ? 2 : 1));
  }
}

// What Unicode says about each character, at the offset of its first byte.
std::vector<PangoLogAttr> AnalyzeCharacters(const std::string& text, PangoLanguage* language) {
  const auto length = static_cast<int>(text.size());
  // Pango describes the positions between characters, so it needs one entry more than there are
  // characters.
  std::vector<PangoLogAttr> byCharacter(g_utf8_strlen(text.c_str(), length) + 1);
  pango_get_log_attrs(text.c_str(), length, -1, language, byCharacter.data(),
                      static_cast<int>(byCharacter.size()));
  // Glyphs refer to text by byte. For "éa" the entries at 0 and 2 are filled, and byte 1, inside
  // the first character, stays zero.
  std::vector<PangoLogAttr> byByte(text.size());
  auto next = byCharacter.begin();
  for (const char* at = text.c_str(); *at; at = g_utf8_next_char(at)) {
    byByte[at - text.c_str()] = *next++;
  }
  return byByte;
}

FontExtent ExtentOf(PangoFont* font) {
  hb_font_extents_t extents{};
  hb_font_get_h_extents(pango_font_get_hb_font(font), &extents);
  // HarfBuzz gives the descender as a negative number below the baseline: an ascender of 0.9, a
  // gap of 0.1 and a descender of -0.2 become 1.0 and 0.2.
  return {ToEms(extents.ascender + extents.line_gap), ToEms(-extents.descender)};
}

class Shaper {
 public:
  Shaper() {
    SilenceLogDomain("Pango");
    const Handle<cairo_font_options_t, cairo_font_options_destroy> options(
        cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    // Hinting and rounding would fit shapes and advances to the pixels of the load size, which
    // mean nothing once the result is scaled.
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context.get(), options.get());
    pango_context_set_round_glyph_positions(context.get(), FALSE);
  }

  std::vector<Paragraph> Shape(std::wstring_view text, const IDWriteTextFormat& format) {
    const std::lock_guard guard(mutex);
    const FontExtent emptyExtent = SelectFont(format);
    std::vector<Paragraph> paragraphs;
    for (const std::string& paragraph : SplitParagraphs(text)) {
      paragraphs.push_back({ShapeParagraph(paragraph), emptyExtent});
    }
    return paragraphs;
  }

 private:
  FontExtent SelectFont(const IDWriteTextFormat& format) {
    const Handle<PangoFontDescription, pango_font_description_free> description(
        pango_font_description_new());
    const std::string families = ToUtf8(format.fontFamily) + ",sans-serif";
    pango_font_description_set_family(description.get(), families.c_str());
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(format.fontWeight));
    // The format's own size is left out here; the caller applies it to the ems.
    pango_font_description_set_absolute_size(description.get(), UnitsPerEm);
    pango_context_set_font_description(context.get(), description.get());
    pango_context_set_language(context.get(),
                               pango_language_from_string(ToUtf8(format.locale).c_str()));
    const GObjectHandle<PangoFont> font(pango_context_load_font(context.get(), description.get()));
    if (!font) throw Exception(E_FAIL, "Cannot lay out text: no font is installed");
    return ExtentOf(font.get());
  }

  std::vector<Cluster> ShapeParagraph(const std::string& text) {
    const auto characters = AnalyzeCharacters(text, pango_context_get_language(context.get()));
    const Handle<GList, FreeItems> items(
        pango_itemize_with_base_dir(context.get(), PANGO_DIRECTION_LTR, text.c_str(), 0,
                                    static_cast<int>(text.size()), nullptr, nullptr));
    std::vector<Cluster> clusters;
    for (const GList* link = items.get(); link; link = link->next) {
      const auto& item = *static_cast<const PangoItem*>(link->data);
      // Text for which Pango found no font gets no clusters.
      if (item.analysis.font) ShapeItem(text, characters, item, clusters);
    }
    return clusters;
  }

  // An item is a stretch of text with one font, script and direction.
  void ShapeItem(const std::string& text, const std::vector<PangoLogAttr>& characters,
                 const PangoItem& item, std::vector<Cluster>& clusters) {
    const Handle<PangoGlyphString, pango_glyph_string_free> shaped(pango_glyph_string_new());
    pango_shape_with_flags(text.c_str() + item.offset, item.length, text.c_str(),
                           static_cast<int>(text.size()), &item.analysis, shaped.get(),
                           PANGO_SHAPE_NONE);
    const FontExtent extent = ExtentOf(item.analysis.font);
    const bool isRightToLeft = item.analysis.level % 2 != 0;
    int previous = -1;
    for (int n = 0; n < shaped->num_glyphs; ++n) {
      // Pango stores glyphs from left to right, so a right-to-left item is walked backwards to get
      // the order of the text: offsets 4, 2, 0 are visited as 0, 2, 4.
      const int i = isRightToLeft ? shaped->num_glyphs - 1 - n : n;
      const int offset = item.offset + shaped->log_clusters[i];
      const PangoLogAttr& character = characters[offset];
      // A glyph joins the open cluster if it has the same offset as the last one, or if no cursor
      // can stand before its character, as with a combining mark. The first glyph always opens a
      // cluster, so back() below exists and belongs to this item. The exchange stands first
      // because it must run for every glyph.
      if (std::exchange(previous, offset) != offset && (n == 0 || character.is_cursor_position)) {
        clusters.push_back({.extent = extent,
                            .bidiLevel = item.analysis.level,
                            .startsWord = character.is_line_break != 0,
                            .isSpace = character.is_white != 0,
                            .isTab = text[offset] == '\t'});
      }
      // A tab gets no glyph and keeps a zero advance until FitLine knows where on the line it
      // stands.
      if (text[offset] != '\t') {
        AddGlyph(clusters.back(), item.analysis.font, shaped->glyphs[i], isRightToLeft);
      }
    }
  }

  void AddGlyph(Cluster& cluster, PangoFont* font, PangoGlyphInfo info, bool onTheLeft) {
    // With this flag the value holds a character code and not a glyph index, so it must not reach
    // the cache.
    if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
      info = {MissingGlyph,
              {hb_font_get_glyph_h_advance(pango_font_get_hb_font(font), MissingGlyph), 0, 0}};
    }
    const float advance = ToEms(info.geometry.width);
    const float x = onTheLeft ? 0 : static_cast<float>(cluster.advance);
    // Right-to-left glyphs arrive from the right, so each one pushes those already placed. With
    // advances of 0.5 and then 0.3, the first glyph moves from 0 to 0.3, the second sits at 0, and
    // the cluster is 0.8 wide.
    if (onTheLeft && advance != 0) {
      for (auto& placed : cluster.glyphs) placed.offset.x += advance;
    }
    cluster.advance += advance;
    // The advance is already counted, so a glyph that draws nothing still takes up its room.
    if (info.glyph == PANGO_GLYPH_EMPTY) return;
    if (auto glyph = glyphs.Get(font, info.glyph, info.attr.is_color)) {
      const D2D_POINT_2F offset{x + ToEms(info.geometry.x_offset), ToEms(info.geometry.y_offset)};
      cluster.glyphs.push_back({std::move(glyph), offset});
      cluster.isSpace = false;  // A space can carry a mark.
    }
  }

  std::mutex mutex;
  // Pango's default font map is one for each thread, and a host may be using it.
  const GObjectHandle<PangoFontMap> fontMap{pango_cairo_font_map_new()};
  // Has to be declared after fontMap, which it is created from.
  const GObjectHandle<PangoContext> context{pango_font_map_create_context(fontMap.get())};
  GlyphCache glyphs;
};

}  // namespace

std::vector<Paragraph> Shape(std::wstring_view text, const IDWriteTextFormat& format) {
  static Immortal<Shaper> shaper;
  return shaper->Shape(text, format);
}

}  // namespace VemraDX::platform::detail
