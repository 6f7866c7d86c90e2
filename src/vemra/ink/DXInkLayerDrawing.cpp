// The holder's side of DXInkLayer: placing the canvas, and keeping and showing the three caches.

#include "vemra/ink/DXInkLayer.h"
#include "vemra/ink/DXInkStrokeTracker.h"

namespace VemraDX {
namespace {

// Singular, so that nothing drawn under it shows.
constexpr Matrix3x2F Nowhere{0, 0, 0, 0, 0, 0};

// Antialiasing reaches a pixel beyond a shape, and a clip is rounded to whole pixels.
constexpr float MaskMarginInPixels = 2;

bool IsFinite(const D2D_RECT_F& box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom);
}

/// Reaches `by` further on either side.
D2D_RECT_F Inflated(const D2D_RECT_F& box, D2D_POINT_2F by) {
  return {box.left - by.x, box.top - by.y, box.right + by.x, box.bottom + by.y};
}

D2D_POINT_2F MarginInDips(const ID2D1RenderTarget& target) {
  const Dpi dpi = target.GetDpi();
  return {MaskMarginInPixels * DefaultDpi / dpi.x, MaskMarginInPixels * DefaultDpi / dpi.y};
}

D2D_RECT_F Union(const D2D_RECT_F& a, const D2D_RECT_F& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

/// The box around the transformed corners. Not finite when `box` is not, but for NoBox.
D2D_RECT_F Transformed(const D2D_RECT_F& box, const Matrix3x2F& matrix) {
  if (box == DXInkObject::NoBox) return box;
  if (!IsFinite(box)) return {-INFINITY, -INFINITY, INFINITY, INFINITY};
  D2D_RECT_F result = DXInkObject::NoBox;
  for (const D2D_POINT_2F corner :
       {D2D_POINT_2F{box.left, box.top}, D2D_POINT_2F{box.right, box.top},
        D2D_POINT_2F{box.left, box.bottom}, D2D_POINT_2F{box.right, box.bottom}}) {
    const D2D_POINT_2F at = matrix.TransformPoint(corner);
    result = Union(result, {at.x, at.y, at.x, at.y});
  }
  return result;
}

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
  composedSource.reset();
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
  if (hasInk && RefreshMask() && RefreshComposed()) return true;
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
                             if (drawn.strokePointCount == 0) {
                               maskExtent = DXInkObject::NoBox;
                               composedSource.reset();
                             }
                             const Matrix3x2F transform = GetDrawTransform(drawParams);
                             target.SetTransform(transform);
                             const auto mask = tracker->DrawMask(target, drawn.strokePointCount);
                             drawn.strokePointCount = mask.drawnPoints;
                             maskColor = mask.color;
                             const D2D_RECT_F changed = Transformed(mask.changed, transform);
                             maskExtent = Union(maskExtent, changed);
                             composedChange = Union(composedChange, changed);
                           });
}

bool DXInkLayer::ComposesLive() const {
  return tracker && maskCache.Bitmap();
}

// Clear ink takes away what lies beneath it in this layer alone, and the layer's opacity fades the
// content and the stroke on it as one picture, so the stroke is laid into a copy of the shown cache
// rather than over the holder's target. Kept from pass to pass, the copy costs what the new piece
// changed, where filling the whole mask over the target would cost what the stroke has covered.
bool DXInkLayer::RefreshComposed() {
  if (!ComposesLive()) {
    composedCache.DropBitmap();
    composedSource.reset();
    composedChange = DXInkObject::NoBox;
    return true;
  }
  const ComposedSource source{&ShownCache(), ShownCache().ContentVersion(), ShownCacheTransform()};
  if (source != composedSource) {
    composedCache.BumpCacheVersion();
  } else if (composedChange != DXInkObject::NoBox) {
    composedCache.BumpSecondCacheVersion();
  }
  const bool refreshed = composedCache.Refresh(
      resources->GetDeviceContext(), [this](ID2D1RenderTarget& target, auto& drawn) {
        const ScopeExit restore([&target] {
          target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
          target.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
        });
        // Nothing drawn yet means a cleared target, to be composed whole.
        const bool whole = drawn.strokePointCount == 0;
        drawn.strokePointCount = 1;
        const D2D_RECT_F renewed = Inflated(composedChange, MarginInDips(target));
        const bool clips = !whole && IsFinite(renewed);
        target.SetTransform(Matrix3x2F::Identity());
        if (clips) target.PushAxisAlignedClip(renewed);
        const ScopeExit unclip([&target, clips] {
          if (clips) target.PopAxisAlignedClip();
        });
        if (!whole) target.Clear();
        ShownCache().Show(target, ShownCacheTransform(), 1);
        target.SetPrimitiveBlend(maskColor.a == 0 ? D2D1_PRIMITIVE_BLEND_COPY
                                                  : D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
        FillMask(target, *target.CreateSolidColorBrush(maskColor));
      });
  if (!refreshed) return false;
  composedSource = source;
  composedChange = DXInkObject::NoBox;
  return true;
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
  // As the last update left them: a stroke that has ended since is not in the shown cache yet.
  if (composedCache.Bitmap()) {
    composedCache.Show(context, Matrix3x2F::Identity(), opacity);
  } else {
    ShownCache().Show(context, ShownCacheTransform(), opacity);
  }
  changeCounter.Apply();
}

// Outside what its pieces reached the mask is empty, and filling it there would only cost time.
void DXInkLayer::FillMask(ID2D1RenderTarget& target, const ID2D1SolidColorBrush& brush) const {
  target.SetTransform(Matrix3x2F::Identity());
  target.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  const D2D_RECT_F clip = Inflated(maskExtent, MarginInDips(target));
  const bool clips = IsFinite(clip);
  if (clips) target.PushAxisAlignedClip(clip);
  const ScopeExit unclip([&target, clips] {
    if (clips) target.PopAxisAlignedClip();
  });
  target.FillOpacityMask(*maskCache.Bitmap(), brush);
}

}  // namespace VemraDX
