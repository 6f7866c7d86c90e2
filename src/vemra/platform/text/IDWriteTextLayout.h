#pragma once

#include <memory>
#include <vector>

#include "vemra/platform/text/IDWriteTextRenderer.h"

namespace VemraDX::platform {

/// The room that the lines take, in DIPs from the corner of the layout's box. Ink may reach beyond.
struct DWRITE_TEXT_METRICS {
  float left = 0;
  float top = 0;
  float width = 0;
  float widthIncludingTrailingWhitespace = 0;
  float height = 0;
};

/// Text that has been shaped, wrapped and aligned; IDWriteFactory makes it. It is unhinted, and so
/// the same at every zoom. It never changes, and any number of threads may use it at once.
class IDWriteTextLayout {
 public:
  struct Run {
    D2D_POINT_2F baselineOrigin;
    DWRITE_GLYPH_RUN glyphs;
  };

  struct Content {
    DWRITE_TEXT_METRICS metrics;
    std::vector<D2D_RECT_F> lines;  ///< With their trailing white space.
    std::vector<Run> runs;
  };

  explicit IDWriteTextLayout(Content content)
      : content(std::make_shared<const Content>(std::move(content))) {}

  /// An empty text is one line high.
  const DWRITE_TEXT_METRICS& GetMetrics() const { return content->metrics; }

  /// Whether the point lies on a character's cell, be it ink or not.
  bool HitTestPoint(D2D_POINT_2F point) const;

  /// Hands the runs to `renderer`, with the box's corner at `origin`. Its first failure ends this.
  [[nodiscard]] HRESULT Draw(ID2D1RenderTarget* context, IDWriteTextRenderer& renderer,
                             D2D_POINT_2F origin) const;

 private:
  friend class ID2D1RenderTarget;

  // Shared, because a recorded drawing may outlive the layout.
  std::shared_ptr<const Content> content;
};

}  // namespace VemraDX::platform
