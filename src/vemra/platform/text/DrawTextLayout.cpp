// Glyphs are drawn as shapes and pictures of our own. Cairo's text functions would round them to
// whole pixels, keep colour glyphs opaque, and make the bands wait for each other's font.

#include <algorithm>

#include "vemra/platform/graphics/detail/Band.h"
#include "vemra/platform/graphics/detail/Canvas.h"
#include "vemra/platform/text/IDWriteTextLayout.h"
#include "vemra/platform/text/detail/Glyph.h"

namespace VemraDX::platform {
namespace {

using detail::Glyph;

// With the alpha of the colour that is set.
void PaintPicture(cairo_t* cairo, const Glyph& glyph) {
  double alpha = 1;
  cairo_pattern_get_rgba(cairo_get_source(cairo), nullptr, nullptr, nullptr, &alpha);
  cairo_translate(cairo, glyph.bounds.left, glyph.bounds.top);
  cairo_scale(cairo, 1 / Glyph::PicturePixelsPerEm, 1 / Glyph::PicturePixelsPerEm);
  // Copying would also clear everything around the picture.
  cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cairo, detail::WrapPixels(*glyph.picture).get(), 0, 0);
  cairo_paint_with_alpha(cairo, alpha);
}

void PaintRun(cairo_t* cairo, const DWRITE_GLYPH_RUN& run, bool inColor) {
  const auto forGlyphs = [&](bool pictures, auto draw) {
    for (const auto& [glyph, offset] : run.glyphs) {
      if ((inColor && glyph->picture) != pictures) continue;
      cairo_save(cairo);
      cairo_translate(cairo, offset.x, offset.y);
      draw(*glyph);
      cairo_restore(cairo);
    }
  };
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_GRAY);
  cairo_scale(cairo, run.fontEmSize, run.fontEmSize);
  // One fill for all, so that letters which touch show neither a seam nor a darker overlap.
  forGlyphs(false, [&](const Glyph& glyph) { detail::AppendPath(cairo, glyph.outline); });
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cairo);
  forGlyphs(true, [&](const Glyph& glyph) { PaintPicture(cairo, glyph); });
}

D2D_RECT_F InkBounds(const DWRITE_GLYPH_RUN& run, D2D_POINT_2F origin) {
  D2D_RECT_F ink = detail::EmptyBounds;
  for (const auto& [glyph, offset] : run.glyphs) {
    ink = {std::min(ink.left, offset.x + glyph->bounds.left),
           std::min(ink.top, offset.y + glyph->bounds.top),
           std::max(ink.right, offset.x + glyph->bounds.right),
           std::max(ink.bottom, offset.y + glyph->bounds.bottom)};
  }
  const float em = run.fontEmSize;
  return {origin.x + ink.left * em, origin.y + ink.top * em, origin.x + ink.right * em,
          origin.y + ink.bottom * em};
}

std::size_t StepCount(const DWRITE_GLYPH_RUN& run) {
  std::size_t steps = 0;
  for (const auto& placed : run.glyphs) steps += placed.glyph->outline.steps.size();
  return steps;
}

}  // namespace

void ID2D1RenderTarget::DrawTextLayout(D2D_POINT_2F origin, const IDWriteTextLayout& layout,
                                       const ID2D1SolidColorBrush& brush,
                                       D2D1_DRAW_TEXT_OPTIONS options) {
  if (!GetCanvas()) return;
  const bool inColor = options == D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT;
  for (const auto& [baselineOrigin, glyphs] : layout.content->runs) {
    const D2D_POINT_2F at{origin.x + baselineOrigin.x, origin.y + baselineOrigin.y};
    const std::shared_ptr<const DWRITE_GLYPH_RUN> run(layout.content, &glyphs);
    const auto painter = [run, at, inColor](cairo_t* cairo) {
      cairo_translate(cairo, at.x, at.y);
      PaintRun(cairo, *run, inColor);
    };
    canvas->Paint(InkBounds(*run, at), brush, painter, StepCount(*run));
  }
}

}  // namespace VemraDX::platform
