/*
 * Draws text as geometry instead of ordinary glyphs, so that an outline can go around it. The text
 * layout calls back with runs of glyphs and with the lines under or through them; each becomes a
 * shape placed at its baseline origin, which DrawOutlined strokes and then fills. No brush or
 * shape is kept between calls, so a new colour needs no other step.
 */
#include "vemra/layers/DXOutlineTextRenderer.h"

namespace VemraDX {
namespace {

// The fill covers the inner half of each stroke.
constexpr float GlyphStrokeWidth = 2;
// Leaves a visible band of 0.5 around a bar, against 1 around the glyphs.
constexpr float BarStrokeWidth = 1;

// The callbacks answer with result codes, so an exception from `use` is turned into one here and
// does not pass through the text layout.
template <class Use>
HRESULT WithTarget(ID2D1RenderTarget* context, Use use) {
  return context ? ToHResult([&] { use(*context); }) : E_POINTER;
}

}  // namespace

HRESULT DXOutlineTextRenderer::GetCurrentTransform(ID2D1RenderTarget* context,
                                                   Matrix3x2F& transform) const {
  return WithTarget(context, [&](auto& target) { transform = target.GetTransform(); });
}

HRESULT DXOutlineTextRenderer::GetPixelsPerDip(ID2D1RenderTarget* context,
                                               float& pixelsPerDip) const {
  return WithTarget(context, [&](auto& target) { pixelsPerDip = target.GetDpi().x / DefaultDpi; });
}

HRESULT DXOutlineTextRenderer::DrawGlyphRun(ID2D1RenderTarget* context, D2D_POINT_2F baselineOrigin,
                                            const DWRITE_GLYPH_RUN& run) {
  return WithTarget(context, [&](ID2D1RenderTarget& target) {
    const auto path = target.GetFactory().CreatePathGeometry();
    const auto sink = path->Open();
    run.GetGlyphRunOutline(*sink);
    // A path can be drawn only once its sink is closed.
    sink->Close();
    DrawOutlined(target, *path, baselineOrigin, GlyphStrokeWidth);
  });
}

HRESULT DXOutlineTextRenderer::DrawUnderline(ID2D1RenderTarget* context,
                                             D2D_POINT_2F baselineOrigin,
                                             const DWRITE_UNDERLINE& underline) {
  return WithTarget(context, [&](ID2D1RenderTarget& target) {
    // An offset of 3, a thickness of 2 and a width of 50 give a bar from (0, 3) to (50, 5),
    // relative to the baseline origin.
    const auto bar = target.GetFactory().CreateRectangleGeometry(
        {0, underline.offset, underline.width, underline.offset + underline.thickness});
    DrawOutlined(target, *bar, baselineOrigin, BarStrokeWidth);
  });
}

void DXOutlineTextRenderer::DrawOutlined(ID2D1RenderTarget& target, const ID2D1Geometry& shape,
                                         D2D_POINT_2F origin, float strokeWidth) const {
  const auto placed = target.GetFactory().CreateTransformedGeometry(
      shape, Matrix3x2F::Translation(origin.x, origin.y));
  // The stroke goes first: it is centred on the edge and would otherwise cover the rim of the
  // fill.
  target.DrawGeometry(*placed, *target.CreateSolidColorBrush(outlineColor), strokeWidth);
  target.FillGeometry(*placed, *target.CreateSolidColorBrush(fillColor));
}

}  // namespace VemraDX
