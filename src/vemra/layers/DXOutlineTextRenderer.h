#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/text/IDWriteTextRenderer.h"

namespace VemraDX {

/// Draws text in one colour with a band of another around it. A null context gives E_POINTER, and
/// a failure may leave an outline without its fill.
class DXOutlineTextRenderer final : public IDWriteTextRenderer {
 public:
  bool IsPixelSnappingDisabled() const override { return false; }
  HRESULT GetCurrentTransform(ID2D1RenderTarget* context, Matrix3x2F& transform) const override;
  HRESULT GetPixelsPerDip(ID2D1RenderTarget* context, float& pixelsPerDip) const override;
  HRESULT DrawGlyphRun(ID2D1RenderTarget* context, D2D_POINT_2F baselineOrigin,
                       const DWRITE_GLYPH_RUN& run) override;
  HRESULT DrawUnderline(ID2D1RenderTarget* context, D2D_POINT_2F baselineOrigin,
                        const DWRITE_UNDERLINE& underline) override;
  HRESULT DrawStrikethrough(ID2D1RenderTarget* context, D2D_POINT_2F baselineOrigin,
                            const DWRITE_STRIKETHROUGH& strikethrough) override {
    return DrawUnderline(context, baselineOrigin, strikethrough);
  }
  HRESULT DrawInlineObject() override { return E_NOTIMPL; }

  D2D1_COLOR_F fillColor{0, 0, 0, 1};
  D2D1_COLOR_F outlineColor{1, 1, 1, 1};

 private:
  void DrawOutlined(ID2D1RenderTarget& target, const ID2D1Geometry& shape, D2D_POINT_2F origin,
                    float strokeWidth) const;
};

}  // namespace VemraDX
