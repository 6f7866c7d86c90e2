/*
 * Turns drawing calls into work for a canvas that lives only from BeginDraw to EndDraw. Drawing
 * methods reach it through GetCanvas or IsDrawable, which note a failure instead of throwing; Fail
 * keeps the first one, and EndDraw returns it and clears it. The create methods and SetTarget
 * stand outside this scheme and throw at once. A round is SetTarget, BeginDraw, drawing calls,
 * EndDraw, and the target and the drawing state carry over to the next round.
 */
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

#include <algorithm>
#include <cmath>

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/graphics/detail/Canvas.h"
#include "vemra/platform/imaging/IWICBitmapSource.h"

namespace VemraDX::platform {
namespace {

D2D_RECT_F WholeOf(const ID2D1Bitmap& bitmap) {
  const D2D_SIZE_F size = bitmap.GetSize();
  return {0, 0, size.width, size.height};
}

std::shared_ptr<ID2D1Bitmap> MakeBitmap(std::shared_ptr<PixelBuffer> pixels,
                                        const D2D1_BITMAP_PROPERTIES& properties) {
  auto surface = std::make_shared<IDXGISurface>(IDXGISurface{std::move(pixels)});
  return std::make_shared<ID2D1Bitmap>(ID2D1Bitmap{std::move(surface), properties});
}

}  // namespace

ID2D1RenderTarget::ID2D1RenderTarget(std::shared_ptr<const ID2D1Factory> factory,
                                     std::shared_ptr<ID3D11Device> device)
    : factory(std::move(factory)), device(std::move(device)) {}

ID2D1RenderTarget::~ID2D1RenderTarget() = default;

std::shared_ptr<ID2D1SolidColorBrush> ID2D1RenderTarget::CreateSolidColorBrush(
    D2D1_COLOR_F color) const {
  ThrowIfFaultInjected(Call::CreateBrush);
  return std::make_shared<ID2D1SolidColorBrush>(color);
}

std::shared_ptr<ID2D1Bitmap> ID2D1RenderTarget::CreateBitmapFromWicBitmap(
    const IWICBitmapSource& source, Dpi dpi) const {
  ThrowIfFaultInjected(Call::CreateBitmap);
  // The size is checked before GetPixels, so a picture that is too large is turned down before its
  // pixels are asked for. Without a device the limit is that of level 11_1, 16384 a side.
  const SizeU size = source.GetSize();
  const auto level = device ? device->GetFeatureLevel() : D3D_FEATURE_LEVEL_11_1;
  if (std::max(size.width, size.height) > MaxTextureSize(level)) {
    throw Exception(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED, "The picture is too large for the device");
  }
  // A panel that is loaded at a scale of 0 keeps its layers' bitmaps when it gets a real one.
  if (!(std::isnormal(dpi.x) && std::isnormal(dpi.y))) dpi = {};
  // Without the target option nothing ever writes to the pixels.
  return MakeBitmap(std::const_pointer_cast<PixelBuffer>(source.GetPixels()), {.dpi = dpi});
}

std::shared_ptr<ID2D1Bitmap> ID2D1RenderTarget::CreateBitmapFromDxgiSurface(
    std::shared_ptr<IDXGISurface> surface, const D2D1_BITMAP_PROPERTIES& properties) const {
  ThrowIfFaultInjected(Call::CreateBitmap);
  return std::make_shared<ID2D1Bitmap>(
      ID2D1Bitmap{NotNull(std::move(surface), "surface"), properties});
}

std::shared_ptr<ID2D1RenderTarget> ID2D1RenderTarget::CreateCompatibleRenderTarget(
    PixelFormat format) const {
  ThrowIfFaultInjected(Call::CreateRenderTarget);
  if (!target) throw Exception(D2DERR_WRONG_STATE, "There is no target to be compatible with");
  // The new target shares the factory and the device, and takes over only the DPI. Transform,
  // blend and antialiasing start from their defaults.
  auto compatible = factory->CreateDeviceContext(device);
  compatible->SetDpi(state.dpi);
  compatible->SetTarget(MakeBitmap(std::make_shared<PixelBuffer>(target->GetPixelSize(), format),
                                   {.dpi = state.dpi, .options = D2D1_BITMAP_OPTIONS_TARGET}));
  return compatible;
}

void ID2D1RenderTarget::SetTarget(std::shared_ptr<ID2D1Bitmap> bitmap) {
  // Null passes this check and unbinds the target.
  if (bitmap && bitmap->properties.options == D2D1_BITMAP_OPTIONS_NONE) {
    throw Exception(D2DERR_INVALID_TARGET, "The bitmap was not made to be a target");
  }
  target = std::move(bitmap);
}

void ID2D1RenderTarget::BeginDraw() {
  // A second BeginDraw leaves the running canvas and its clips as they are, and only makes EndDraw
  // report the error.
  if (canvas) return Fail(D2DERR_WRONG_STATE, "Drawing has already begun");
  if (!target) return Fail(D2DERR_WRONG_STATE, "There is no target to draw into");
  // The buffer is looked up in the surface at each BeginDraw, because a swap chain puts another
  // one there when it presents.
  canvas =
      std::make_unique<detail::Canvas>(target->surface->pixels, state, factory->IsMultithreaded());
}

HRESULT ID2D1RenderTarget::EndDraw() {
  // GetCanvas notes a failure when drawing never began. That also guards the Flush below: a null
  // canvas always comes with a failure, so EndDraw returns before it gets there.
  if (GetCanvas() && canvas->HasClip()) Fail(D2DERR_PUSH_POP_UNBALANCED, "A clip was not popped");
  // Canvas and failure are both taken out before any return, so the next BeginDraw starts afresh
  // however this round ends.
  const auto finished = std::move(canvas);
  const auto firstFailure = std::exchange(failure, std::nullopt);
  // A removed device outranks any noted failure, since the caller has to recreate everything
  // anyway. After a noted failure Flush is not called.
  if (device && Failed(device->GetDeviceRemovedReason())) return D2DERR_RECREATE_TARGET;
  if (firstFailure) return ReturnFailure(*firstFailure);
  return ToHResult([&] {
    ThrowIfFaultInjected(Call::EndDraw);
    finished->Flush();
  });
}

void ID2D1RenderTarget::PushAxisAlignedClip(const D2D_RECT_F& rect) {
  if (GetCanvas()) canvas->PushClip(rect);
}

void ID2D1RenderTarget::PopAxisAlignedClip() {
  if (!GetCanvas()) return;
  // Checked here so that the canvas is never asked to pop from an empty stack.
  if (!canvas->HasClip()) return Fail(D2DERR_PUSH_POP_UNBALANCED, "There is no clip to pop");
  canvas->PopClip();
}

void ID2D1RenderTarget::Clear(D2D1_COLOR_F color) {
  if (GetCanvas()) canvas->Clear(color);
}

void ID2D1RenderTarget::FillRectangle(const D2D_RECT_F& rect, const ID2D1SolidColorBrush& brush) {
  if (GetCanvas()) canvas->FillRectangle(rect, brush);
}

void ID2D1RenderTarget::FillEllipse(const D2D1_ELLIPSE& ellipse,
                                    const ID2D1SolidColorBrush& brush) {
  if (GetCanvas()) canvas->FillEllipse(ellipse, brush);
}

void ID2D1RenderTarget::DrawEllipse(const D2D1_ELLIPSE& ellipse, const ID2D1SolidColorBrush& brush,
                                    float width) {
  // The temporary geometry lives until DrawGeometry returns; what goes on to the canvas is the
  // shared pointer to its path.
  DrawGeometry(*factory->CreateEllipseGeometry(ellipse), brush, width);
}

void ID2D1RenderTarget::FillGeometry(const ID2D1Geometry& geometry,
                                     const ID2D1SolidColorBrush& brush) {
  // IsDrawable has also made sure that there is a canvas, so it is used without another test.
  if (IsDrawable(geometry)) canvas->FillPath(geometry.GetPath(), brush);
}

void ID2D1RenderTarget::DrawGeometry(const ID2D1Geometry& geometry,
                                     const ID2D1SolidColorBrush& brush, float width,
                                     const ID2D1StrokeStyle& style) {
  if (IsDrawable(geometry)) canvas->StrokePath(geometry.GetPath(), brush, width, style);
}

void ID2D1RenderTarget::DrawBitmap(const ID2D1Bitmap& bitmap, std::optional<D2D_RECT_F> destination,
                                   float opacity, std::optional<D2D_RECT_F> source) {
  if (!IsDrawable(bitmap)) return;
  canvas->DrawBitmap(bitmap, destination.value_or(WholeOf(bitmap)), opacity,
                     source.value_or(WholeOf(bitmap)));
}

void ID2D1RenderTarget::FillOpacityMask(const ID2D1Bitmap& mask,
                                        const ID2D1SolidColorBrush& brush) {
  // This comes before the test for a canvas, so in the wrong mode outside of drawing the mode is
  // the error that is noted.
  if (state.antialiasMode != D2D1_ANTIALIAS_MODE_ALIASED) {
    return Fail(D2DERR_WRONG_STATE, "An opacity mask needs the aliased mode");
  }
  if (IsDrawable(mask)) canvas->FillMask(mask, WholeOf(mask), brush);
}

detail::Canvas* ID2D1RenderTarget::GetCanvas() {
  // Callers must test the result, because noting the failure does not stop them.
  if (!canvas) Fail(D2DERR_WRONG_STATE, "Drawing has not begun");
  return canvas.get();
}

void ID2D1RenderTarget::Fail(HRESULT code, const char* reason) {
  // Later failures are often consequences of the first, so they are dropped. A call made outside
  // of drawing leaves its error here as well, for the next EndDraw to return.
  if (!failure) failure.emplace(code, reason);
}

bool ID2D1RenderTarget::IsDrawable(const ID2D1Bitmap& bitmap) {
  // Has to come first, as the test below dereferences the canvas.
  if (!GetCanvas()) return false;
  // Besides bitmaps marked as not drawable, this rules out one that shares its pixels with the
  // target, which would be read while it is written.
  const bool canDraw = bitmap.properties.options != D2D1_BITMAP_OPTIONS_TARGET_CANNOT_DRAW &&
                       !canvas->DrawsInto(*bitmap.surface->pixels);
  if (!canDraw) Fail(D2DERR_BITMAP_CANNOT_DRAW, "The bitmap cannot be drawn into this target");
  return canDraw;
}

bool ID2D1RenderTarget::IsDrawable(const ID2D1Geometry& geometry) {
  if (!geometry.GetPath()) Fail(D2DERR_WRONG_STATE, "The path's sink has not been closed");
  // With a null path GetCanvas is not called, so the path's error is the one noted even when
  // drawing has not begun.
  return geometry.GetPath() && GetCanvas();
}

}  // namespace VemraDX::platform
