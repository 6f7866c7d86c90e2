#pragma once

#include <memory>
#include <vector>

#include "vemra/platform/base/Error.h"
#include "vemra/platform/graphics/ID2D1Geometry.h"

namespace VemraDX::platform {

class ID2D1RenderTarget;
namespace detail {
struct Glyph;
}

/// Neighbouring glyphs on one baseline, already shaped and in visual order.
struct DWRITE_GLYPH_RUN {
  struct PlacedGlyph {
    std::shared_ptr<const detail::Glyph> glyph;
    D2D_POINT_2F offset;  ///< In ems, from the run's origin.
  };

  /// Adds the contours in DIPs from the run's origin, and sets the fill mode. A colour glyph gives
  /// a one-colour stencil of itself. The caller closes the sink.
  void GetGlyphRunOutline(ID2D1GeometrySink& sink) const;

  float fontEmSize = 0;
  std::vector<PlacedGlyph> glyphs;
};

/// A bar along a baseline.
struct DWRITE_UNDERLINE {
  float width = 0;
  float thickness = 0;
  float offset = 0;  ///< From the baseline down to the bar's top.
};

using DWRITE_STRIKETHROUGH = DWRITE_UNDERLINE;

/// Draws the pieces of a layout in a way of its own. `context` is what the layout's Draw was given.
class IDWriteTextRenderer {
 public:
  virtual ~IDWriteTextRenderer() = default;

  /// Unless this is true, baselines are moved onto whole pixels, as the next two describe them.
  virtual bool IsPixelSnappingDisabled() const = 0;
  [[nodiscard]] virtual HRESULT GetCurrentTransform(ID2D1RenderTarget* context,
                                                    Matrix3x2F& transform) const = 0;
  [[nodiscard]] virtual HRESULT GetPixelsPerDip(ID2D1RenderTarget* context,
                                                float& pixelsPerDip) const = 0;

  [[nodiscard]] virtual HRESULT DrawGlyphRun(ID2D1RenderTarget* context,
                                             D2D_POINT_2F baselineOrigin,
                                             const DWRITE_GLYPH_RUN& run) = 0;

  /// No format asks for these three yet, so a layout does not call them.
  [[nodiscard]] virtual HRESULT DrawUnderline(ID2D1RenderTarget* context,
                                              D2D_POINT_2F baselineOrigin,
                                              const DWRITE_UNDERLINE& underline) = 0;
  [[nodiscard]] virtual HRESULT DrawStrikethrough(ID2D1RenderTarget* context,
                                                  D2D_POINT_2F baselineOrigin,
                                                  const DWRITE_STRIKETHROUGH& strikethrough) = 0;
  [[nodiscard]] virtual HRESULT DrawInlineObject() = 0;
};

}  // namespace VemraDX::platform
