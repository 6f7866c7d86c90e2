/*
 * Makes geometries, stroke styles and render targets as shared objects. Rectangles, ellipses and
 * transformed geometries have their path from the start, while a path geometry begins without one
 * and gets it from its sink. A bitmap's render target is an ordinary device context made with a
 * null device, whose target wraps the bitmap's pixels.
 */
#include "vemra/platform/graphics/ID2D1Factory.h"

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/graphics/detail/Path.h"
#include "vemra/platform/imaging/IWICBitmapSource.h"

namespace VemraDX::platform {
namespace {

std::shared_ptr<ID2D1Geometry> MakeGeometry(detail::Path path) {
  return std::make_shared<ID2D1Geometry>(std::make_shared<detail::Path>(std::move(path)));
}

}  // namespace

std::shared_ptr<ID2D1PathGeometry> ID2D1Factory::CreatePathGeometry() const {
  return std::make_shared<ID2D1PathGeometry>();
}

std::shared_ptr<ID2D1Geometry> ID2D1Factory::CreateRectangleGeometry(const D2D_RECT_F& rect) const {
  detail::Path path;
  path.AddRectangle(rect);
  return MakeGeometry(std::move(path));
}

std::shared_ptr<ID2D1Geometry> ID2D1Factory::CreateEllipseGeometry(
    const D2D1_ELLIPSE& ellipse) const {
  return MakeGeometry(detail::Path::Ellipse(ellipse));
}

std::shared_ptr<ID2D1Geometry> ID2D1Factory::CreateTransformedGeometry(
    const ID2D1Geometry& source, const Matrix3x2F& transform) const {
  // A path geometry has a null path until its sink is closed, hence the check. The transformed
  // path goes into a new geometry.
  return MakeGeometry(NotNull(source.GetPath(), "geometry's path")->Transformed(transform));
}

std::shared_ptr<ID2D1StrokeStyle> ID2D1Factory::CreateStrokeStyle(
    const D2D1_STROKE_STYLE_PROPERTIES& properties) const {
  return std::make_shared<ID2D1StrokeStyle>(properties);
}

std::shared_ptr<ID2D1RenderTarget> ID2D1Factory::CreateDeviceContext(
    std::shared_ptr<ID3D11Device> device) const {
  // shared_from_this throws std::bad_weak_ptr unless a shared_ptr owns the factory, as it does
  // when D2D1CreateFactory made it.
  return std::make_shared<ID2D1RenderTarget>(shared_from_this(), std::move(device));
}

std::shared_ptr<ID2D1RenderTarget> ID2D1Factory::CreateWicBitmapRenderTarget(
    IWICBitmap& bitmap) const {
  ThrowIfFaultInjected(Call::CreateRenderTarget);
  // The longest side of a cairo image surface: 32767 passes and 32768 is refused, before any
  // context is made.
  constexpr std::uint32_t MaxCairoSide = 32767;
  if (bitmap.GetSize().width > MaxCairoSide || bitmap.GetSize().height > MaxCairoSide) {
    throw Exception(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED,
                    "A target can have 32767 pixels a side at most");
  }
  auto context = CreateDeviceContext(nullptr);
  // Only the options are named, so alpha stays premultiplied and the resolution stays at the
  // default.
  context->SetTarget(context->CreateBitmapFromDxgiSurface(
      std::make_shared<IDXGISurface>(IDXGISurface{bitmap.WritablePixels()}),
      {.options = D2D1_BITMAP_OPTIONS_TARGET_CANNOT_DRAW}));
  return context;
}

std::shared_ptr<ID2D1Factory> D2D1CreateFactory(D2D1_FACTORY_TYPE type) {
  return std::make_shared<ID2D1Factory>(type);
}

}  // namespace VemraDX::platform
