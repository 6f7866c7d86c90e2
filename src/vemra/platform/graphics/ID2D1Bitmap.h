#pragma once

#include <memory>

#include "vemra/platform/graphics/D2DTypes.h"
#include "vemra/platform/graphics/IDXGISurface.h"

namespace VemraDX::platform {

enum D2D1_ALPHA_MODE { D2D1_ALPHA_MODE_PREMULTIPLIED = 1, D2D1_ALPHA_MODE_IGNORE = 3 };

enum D2D1_BITMAP_OPTIONS {
  D2D1_BITMAP_OPTIONS_NONE = 0,
  D2D1_BITMAP_OPTIONS_TARGET = 1,
  D2D1_BITMAP_OPTIONS_TARGET_CANNOT_DRAW = 3,  ///< May be drawn into, but not drawn from.
};

struct D2D1_BITMAP_PROPERTIES {
  D2D1_ALPHA_MODE alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
  Dpi dpi;
  D2D1_BITMAP_OPTIONS options = D2D1_BITMAP_OPTIONS_NONE;
};

/// A surface with the properties that say how it is drawn. Render targets make them.
struct ID2D1Bitmap {
  SizeU GetPixelSize() const { return surface->pixels->Size(); }

  /// In DIPs, by the bitmap's own resolution.
  D2D_SIZE_F GetSize() const {
    const SizeU size = GetPixelSize();
    return {static_cast<float>(size.width) * DefaultDpi / properties.dpi.x,
            static_cast<float>(size.height) * DefaultDpi / properties.dpi.y};
  }

  const std::shared_ptr<IDXGISurface> surface;
  const D2D1_BITMAP_PROPERTIES properties;
};

}  // namespace VemraDX::platform
