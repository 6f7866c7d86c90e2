// The holder's side of DXInkLayer: placing the canvas, and keeping and showing the three caches.

#include "vemra/ink/DXInkLayer.h"
#include "vemra/ink/DXInkStrokeTracker.h"

namespace VemraDX {
namespace {

// Singular, so that nothing drawn under it shows.
constexpr Matrix3x2F Nowhere{0, 0, 0, 0, 0, 0};

}  // namespace

std::optional<Matrix3x2F> DXInkLayer::MapBetweenFits(double fromWidth, double fromHeight,
                                                     double toWidth, double toHeight) const {
  // Read once: the layer that is followed may change its size on another thread.
  const Size base = viewportOrder->GetSize();
  const auto baseToFit = [&](double width, double height) {
    return ViewportToTarget({0, 0, base.Width, base.Height}, width, height);
  };
  const auto toBase = baseToFit(fromWidth, fromHeight).Inverted();
  if (!toBase) return std::nullopt;
  const Matrix3x2F result = *toBase * baseToFit(toWidth, toHeight);
  return result.Inverted() ? std::optional(result) : std::nullopt;
}

Matrix3x2F DXInkLayer::GetDrawTransform(const DXDrawParams& params) const {
  return placement * params.Matrix();
}

void DXInkLayer::RequestRedraw(Effect effect) {
  if (effect == Effect::None) return;
  for (DXInkCache* cache : {&baseCache, &viewCache}) {
    effect == Effect::Reordered ? cache->BumpCacheVersion() : cache->BumpSecondCacheVersion();
  }
  maskCache.BumpCacheVersion();
  changeCounter.Request();
}

void DXInkLayer::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  created = false;
  if (tracker) tracker->ReleaseDeviceResources();
  manager.ReleaseAllResources();
  DropCaches();
}

void DXInkLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  CreateCaches();
}

void DXInkLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!created) return CreateCaches();
  if (tracker) tracker->EnsureDeviceResources();
  manager.EnsureAllResources();
  DropCaches();
  RequestRedraw(Effect::Reordered);
}

void DXInkLayer::CreateCaches() {
  if (!resources->IsReady()) return;
  if (tracker) tracker->CreateDeviceResources();
  manager.CreateAllResources();
  DropCaches();
  RequestRedraw(Effect::Reordered);
  created = true;
}

const DXInkCache& DXInkLayer::ShownCache() const {
  return UsesBaseCache() ? baseCache : viewCache;
}

Matrix3x2F DXInkLayer::ShownCacheTransform() const {
  return UsesBaseCache() ? drawParams.Matrix() : Matrix3x2F::Identity();
}

void DXInkLayer::DropCaches() {
  for (DXInkCache* cache : Caches()) cache->Drop();
}

bool DXInkLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  return suspendRequested != suspendDrawn || changeCounter.IsPending();
}

bool DXInkLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  changeCounter.TakeSnapshot();
  if (!created || !resources->IsReady() || !HasCanvas()) return false;
  // A base size without area leaves the ink no room on the target, now and for good: there is
  // nothing to draw, and nothing to wait for.
  if (!viewportOrder->HasSize()) return true;
  NoteView(params);

  const bool hasInk = UsesBaseCache() ? RefreshInk(baseCache, {}) : RefreshInk(viewCache, params);
  if (hasInk && RefreshMask() && RefreshErased()) return true;
  // A pass that only the view asked for would not be tried again.
  changeCounter.Request();
  return false;
}

void DXInkLayer::NoteView(const DXDrawParams& params) {
  // The placement moves without any edit when the layer that is followed changes its shape.
  const Matrix3x2F newPlacement = MapBetweenFits(CanvasSize().Width, CanvasSize().Height,
                                                 resources->GetWidth(), resources->GetHeight())
                                      .value_or(Nowhere);
  const bool canvasMoved = newPlacement != placement;
  if (canvasMoved) baseCache.BumpCacheVersion();
  if (canvasMoved || params.flag != drawParams.flag || AreDifferent(params, drawParams)) {
    viewCache.BumpCacheVersion();
    maskCache.BumpCacheVersion();
  }
  placement = newPlacement;
  drawParams = params;
}

// The stroke in progress stays out: it is drawn into the cache once, whole and finished, when it
// has become an object of the content.
bool DXInkLayer::RefreshInk(DXInkCache& cache, const DXDrawParams& params) {
  return cache.Refresh(resources->GetDeviceContext(), [&](ID2D1RenderTarget& target, auto& drawn) {
    target.SetTransform(GetDrawTransform(params));
    drawn.baseCount = manager.DrawBaseFrom(target, drawn.baseCount);
    drawn.firstCount = manager.DrawFirstFrom(target, drawn.firstCount);
    drawn.secondCount = manager.DrawSecondFrom(target, drawn.secondCount);
  });
}

bool DXInkLayer::RefreshMask() {
  if (!tracker) {
    maskCache.DropBitmap();
    return true;
  }
  return maskCache.Refresh(resources->GetDeviceContext(),
                           [this](ID2D1RenderTarget& target, auto& drawn) {
                             target.SetTransform(GetDrawTransform(drawParams));
                             const auto mask = tracker->DrawMask(target, drawn.strokePointCount);
                             drawn.strokePointCount = mask.drawnPoints;
                             maskColor = mask.color;
                           });
}

bool DXInkLayer::ErasesLive() const {
  return tracker && maskCache.Bitmap() && maskColor.a == 0;
}

// Clear ink takes away what lies beneath it in this layer alone, so it is applied to a copy of the
// cache rather than to the holder's target. The copy is made anew in each pass that needs it.
bool DXInkLayer::RefreshErased() {
  if (!ErasesLive()) {
    erasedCache.DropBitmap();
    return true;
  }
  erasedCache.BumpCacheVersion();
  return erasedCache.Refresh(
      resources->GetDeviceContext(), [this](ID2D1RenderTarget& target, auto&) {
        const ScopeExit restore([&target] {
          target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
          target.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
        });
        ShownCache().Show(target, ShownCacheTransform(), 1);
        target.SetTransform(Matrix3x2F::Identity());
        target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        target.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_COPY);
        target.FillOpacityMask(*maskCache.Bitmap(), *target.CreateSolidColorBrush({}));
      });
}

void DXInkLayer::Draw() {
  const std::lock_guard guard(lock);
  if (!created || !resources->IsReady()) return;
  suspendDrawn = suspendRequested;
  if (suspendDrawn) return;
  if (!viewportOrder->HasSize()) {
    changeCounter.Apply();
    return;
  }

  ID2D1DeviceContext& context = resources->GetDeviceContext();
  const ScopeExit antialias([&] { context.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE); });
  if (erasedCache.Bitmap()) {
    erasedCache.Show(context, Matrix3x2F::Identity(), opacity);
  } else {
    ShownCache().Show(context, ShownCacheTransform(), opacity);
    ShowMask(context);
  }
  changeCounter.Apply();
}

void DXInkLayer::ShowMask(ID2D1DeviceContext& context) const {
  // As the last update left it: a stroke that has ended since is not in the shown cache yet.
  if (!maskCache.Bitmap() || maskColor.a == 0) return;
  context.SetTransform(Matrix3x2F::Identity());
  context.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  const auto brush = context.CreateSolidColorBrush(maskColor);
  brush->SetOpacity(opacity);
  context.FillOpacityMask(*maskCache.Bitmap(), *brush);
}

}  // namespace VemraDX
