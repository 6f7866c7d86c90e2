/*
 * Replays a finished layout to a renderer, turns glyph runs into geometry and tests points against
 * the lines. Draw settles the snapping first, then walks the runs in order and moves each baseline
 * just before handing it over. Nothing here alters the content.
 */
#include "vemra/platform/text/IDWriteTextLayout.h"

#include <algorithm>
#include <cmath>

#include "vemra/platform/text/detail/Glyph.h"

namespace VemraDX::platform {
namespace {

void AddContours(const detail::Path& path, ID2D1GeometrySink& sink) {
  using Verb = detail::Path::Verb;
  for (const auto& [verb, to] : path.steps) {
    switch (verb) {
      case Verb::Move: sink.BeginFigure(to[0]); break;
      case Verb::Line: sink.AddLine(to[0]); break;
      case Verb::Curve: sink.AddBezier(to[0], to[1], to[2]); break;
      case Verb::Close: sink.EndFigure(D2D1_FIGURE_END_CLOSED); break;
    }
  }
}

// Nothing when the renderer wants no snapping, or when baselines do not run along pixel rows.
std::optional<Matrix3x2F> SnappingTransform(ID2D1RenderTarget* context,
                                            const IDWriteTextRenderer& renderer) {
  if (renderer.IsPixelSnappingDisabled()) return std::nullopt;
  Matrix3x2F transform;
  float scale = 1;
  ThrowIfFailed(renderer.GetCurrentTransform(context, transform), "Cannot read the transform");
  ThrowIfFailed(renderer.GetPixelsPerDip(context, scale), "Cannot read the resolution");
  const Matrix3x2F toPixels = transform * Matrix3x2F::Scale(scale, scale);
  // A nonzero m12 would make the pixel row depend on x, so no single row fits the baseline;
  // SnappedToRow divides by m22.
  return toPixels.m12 == 0 && toPixels.m22 != 0 ? std::optional(toPixels) : std::nullopt;
}

float SnappedToRow(float y, const Matrix3x2F& toPixels) {
  // Rounds in pixels and maps back: with m22 1.5 and dy 0.25, y 10.3 lands on 15.7, rounds to 16
  // and returns as 10.5.
  return (std::round(y * toPixels.m22 + toPixels.dy) - toPixels.dy) / toPixels.m22;
}

}  // namespace

void DWRITE_GLYPH_RUN::GetGlyphRunOutline(ID2D1GeometrySink& sink) const {
  sink.SetFillMode(D2D1_FILL_MODE_WINDING);
  for (const auto& [glyph, offset] : glyphs) {
    // Offsets are in ems, so they are added before scaling: at size 20, x 0.1 with offset 0.5
    // becomes 12.
    AddContours(glyph->outline.Transformed(Matrix3x2F::Translation(offset.x, offset.y) *
                                           Matrix3x2F::Scale(fontEmSize, fontEmSize)),
                sink);
  }
}

bool IDWriteTextLayout::HitTestPoint(D2D_POINT_2F point) const {
  return std::ranges::any_of(content->lines, [&](const D2D_RECT_F& line) {
    // Right and bottom edges are excluded, so a point where two lines meet counts for one of them.
    return point.x >= line.left && point.x < line.right && point.y >= line.top &&
           point.y < line.bottom;
  });
}

HRESULT IDWriteTextLayout::Draw(ID2D1RenderTarget* context, IDWriteTextRenderer& renderer,
                                D2D_POINT_2F origin) const {
  return ToHResult([&] {
    // Read once, so that one matrix snaps all runs.
    const auto toPixels = SnappingTransform(context, renderer);
    for (const Run& run : content->runs) {
      D2D_POINT_2F at{origin.x + run.baselineOrigin.x, origin.y + run.baselineOrigin.y};
      if (toPixels) at.y = SnappedToRow(at.y, *toPixels);
      const HRESULT result = renderer.DrawGlyphRun(context, at, run.glyphs);
      if (Failed(result)) return result;
    }
    return S_OK;
  });
}

}  // namespace VemraDX::platform
