#pragma once

#include <memory>
#include <optional>

#include "vemra/platform/graphics/ID2D1Bitmap.h"
#include "vemra/platform/graphics/ID2D1Factory.h"

namespace VemraDX::platform {

class IDWriteTextLayout;
class IWICBitmapSource;
namespace detail {
class Canvas;
}

enum D2D1_ANTIALIAS_MODE { D2D1_ANTIALIAS_MODE_PER_PRIMITIVE, D2D1_ANTIALIAS_MODE_ALIASED };

/// Copy replaces the pixels that a shape covers, and leaves all others alone. Max keeps the larger
/// of the two premultiplied values in each channel, so that an opaque shape laid into a mask again
/// and again leaves it as one pass would.
enum D2D1_PRIMITIVE_BLEND {
  D2D1_PRIMITIVE_BLEND_SOURCE_OVER = 0,
  D2D1_PRIMITIVE_BLEND_COPY = 1,
  D2D1_PRIMITIVE_BLEND_MAX = 4,
};

/// Without colour fonts an emoji is a stencil in the brush's colour.
enum D2D1_DRAW_TEXT_OPTIONS {
  D2D1_DRAW_TEXT_OPTIONS_NONE = 0,
  D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT = 4,
};

/// The settings that drawing calls use. They last until they are set again, also past EndDraw.
struct D2D1_DRAWING_STATE {
  Matrix3x2F transform;
  Dpi dpi;
  D2D1_ANTIALIAS_MODE antialiasMode = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  D2D1_PRIMITIVE_BLEND primitiveBlend = D2D1_PRIMITIVE_BLEND_SOURCE_OVER;
};

/// Draws into a target bitmap, in DIPs.
///
/// Calls between BeginDraw and EndDraw are recorded and carried out by EndDraw at the latest, so a
/// bitmap that was drawn must keep its pixels until then. They report no errors themselves: EndDraw
/// gives the first. A shape with a singular matrix, or with coordinates that are not finite or are
/// about a million pixels away, is left out and spoils nothing else.
///
/// One thread draws at a time. Brushes and bitmaps may be created on any thread meanwhile, and work
/// with any target.
class ID2D1RenderTarget {
 public:
  ID2D1RenderTarget(std::shared_ptr<const ID2D1Factory> factory,
                    std::shared_ptr<ID3D11Device> device);
  ~ID2D1RenderTarget();

  const ID2D1Factory& GetFactory() const { return *factory; }

  std::shared_ptr<ID2D1SolidColorBrush> CreateSolidColorBrush(D2D1_COLOR_F color) const;

  /// Runs the source's pipeline and shares the pixels that it gives.
  std::shared_ptr<ID2D1Bitmap> CreateBitmapFromWicBitmap(const IWICBitmapSource& source,
                                                         Dpi dpi) const;
  std::shared_ptr<ID2D1Bitmap> CreateBitmapFromDxgiSurface(
      std::shared_ptr<IDXGISurface> surface, const D2D1_BITMAP_PROPERTIES& properties) const;

  /// A target with this one's size and DPI over a transparent bitmap of its own (GetBitmap).
  std::shared_ptr<ID2D1RenderTarget> CreateCompatibleRenderTarget(
      PixelFormat format = PixelFormat::PBGRA32) const;

  /// Not while drawing. Null unbinds the target.
  void SetTarget(std::shared_ptr<ID2D1Bitmap> bitmap);
  const std::shared_ptr<ID2D1Bitmap>& GetBitmap() const { return target; }

  Dpi GetDpi() const { return state.dpi; }
  void SetDpi(Dpi dpi) { state.dpi = dpi; }
  Matrix3x2F GetTransform() const { return state.transform; }
  void SetTransform(const Matrix3x2F& transform) { state.transform = transform; }
  D2D1_PRIMITIVE_BLEND GetPrimitiveBlend() const { return state.primitiveBlend; }
  void SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND blend) { state.primitiveBlend = blend; }
  D2D1_ANTIALIAS_MODE GetAntialiasMode() const { return state.antialiasMode; }
  void SetAntialiasMode(D2D1_ANTIALIAS_MODE mode) { state.antialiasMode = mode; }

  /// Prefer DrawScope, which also ends the drawing when an exception passes.
  void BeginDraw();
  /// D2DERR_RECREATE_TARGET when the device has been removed.
  [[nodiscard]] HRESULT EndDraw();

  /// An aliased clip around the transformed rectangle.
  void PushAxisAlignedClip(const D2D_RECT_F& rect);
  void PopAxisAlignedClip();

  /// Obeys the clip and ignores the transform. The default is transparent black.
  void Clear(D2D1_COLOR_F color = {});

  void FillRectangle(const D2D_RECT_F& rect, const ID2D1SolidColorBrush& brush);
  void FillEllipse(const D2D1_ELLIPSE& ellipse, const ID2D1SolidColorBrush& brush);
  void DrawEllipse(const D2D1_ELLIPSE& ellipse, const ID2D1SolidColorBrush& brush, float width);
  void FillGeometry(const ID2D1Geometry& geometry, const ID2D1SolidColorBrush& brush);
  void DrawGeometry(const ID2D1Geometry& geometry, const ID2D1SolidColorBrush& brush, float width,
                    const ID2D1StrokeStyle& style = {});

  /// Interpolates linearly, with the edges clamped. `source` is in the bitmap's DIPs and defaults
  /// to all of it; `destination` defaults to the bitmap's size at the origin.
  void DrawBitmap(const ID2D1Bitmap& bitmap, std::optional<D2D_RECT_F> destination = {},
                  float opacity = 1, std::optional<D2D_RECT_F> source = {});

  /// Paints through the mask's alpha, placed at the origin. Needs the aliased mode.
  void FillOpacityMask(const ID2D1Bitmap& mask, const ID2D1SolidColorBrush& brush);

  /// With the corner of the layout's box at `origin`. Text is always antialiased in grey, and is
  /// not moved onto whole pixels. The brush's alpha also fades colour glyphs.
  void DrawTextLayout(D2D_POINT_2F origin, const IDWriteTextLayout& layout,
                      const ID2D1SolidColorBrush& brush, D2D1_DRAW_TEXT_OPTIONS options);

  /// For the platform's own text and PDF drawing. Null, with the error noted, when not drawing.
  detail::Canvas* GetCanvas();

 private:
  void Fail(HRESULT code, const char* reason);
  bool IsDrawable(const ID2D1Bitmap& bitmap);
  bool IsDrawable(const ID2D1Geometry& geometry);

  const std::shared_ptr<const ID2D1Factory> factory;
  const std::shared_ptr<ID3D11Device> device;
  std::shared_ptr<ID2D1Bitmap> target;
  D2D1_DRAWING_STATE state;
  std::unique_ptr<detail::Canvas> canvas;
  std::optional<Exception> failure;
};

using ID2D1DeviceContext = ID2D1RenderTarget;
using ID2D1BitmapRenderTarget = ID2D1RenderTarget;

/// BeginDraw and EndDraw as a scope. End gives the result; leaving without it discards the result.
class [[nodiscard]] DrawScope {
 public:
  explicit DrawScope(ID2D1RenderTarget& target) : target(target) { target.BeginDraw(); }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  ~DrawScope() {
    if (!ended) Handled(target.EndDraw());
  }

  [[nodiscard]] HRESULT End() {
    ended = true;
    return target.EndDraw();
  }

 private:
  ID2D1RenderTarget& target;
  bool ended = false;
};

}  // namespace VemraDX::platform
