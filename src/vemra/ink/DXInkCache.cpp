/*
 * Keeps ink drawn in a compatible render target, so that Show can put it on screen as one bitmap.
 * Refresh paints only when no current bitmap is held, and Paint goes on from the stored progress
 * unless the cache is stale.
 */
#include "vemra/ink/DXInkCache.h"

#include "vemra/platform/graphics/GraphicsErrors.h"

namespace VemraDX {

bool DXInkCache::Refresh(const ID2D1DeviceContext& context, const Painter& paint) {
  if (IsSecondCacheStale()) DropBitmap();
  if (bitmap) return true;
  if (!target) {
    if (Failed(
            Handled(ToHResult([&] { target = context.CreateCompatibleRenderTarget(format); })))) {
      return false;
    }
    BumpCacheVersion();
  }

  AdvanceCacheVersion(Stage::Prepared);
  if (const HRESULT result = Handled(Paint(paint)); Failed(result)) {
    // Nobody knows how much arrived. Going on would leave ink out, or draw it twice.
    BumpCacheVersion();
    // After other failures the target stays for the next Refresh, which paints again because
    // bitmap is still null.
    if (result == D2DERR_RECREATE_TARGET) target.reset();
    return false;
  }
  bitmap = target->GetBitmap();
  AdvanceCacheVersion(Stage::Drawn);
  return true;
}

HRESULT DXInkCache::Paint(const Painter& paint) {
  DrawScope drawing(*target);
  // A throw from the painter becomes a result here, so that End is still reached and its own
  // failure can be seen.
  const HRESULT painted = ToHResult([&] {
    const Progress before = progress;
    const bool clears = IsCacheStale();
    if (clears) {
      target->Clear();
      progress = {};
    }
    paint(*target, progress);
    // A clear counts as new content even when the painter then draws nothing.
    if (clears || progress != before) ++contentVersion;
  });
  const HRESULT ended = drawing.End();
  if (!Failed(ended)) return painted;
  if (painted != ended) Handled(painted);
  return ended;
}

void DXInkCache::Show(ID2D1DeviceContext& context, const Matrix3x2F& transform,
                      float opacity) const {
  if (!bitmap) return;
  // Only the blend is put back; the context keeps the transform set here.
  const ScopeExit restoreBlend(
      [&context, blend = context.GetPrimitiveBlend()] { context.SetPrimitiveBlend(blend); });
  context.SetTransform(transform);
  context.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
  context.DrawBitmap(*bitmap, std::nullopt, opacity);
}

void DXInkCache::Drop() {
  bitmap.reset();
  target.reset();
}

}  // namespace VemraDX
