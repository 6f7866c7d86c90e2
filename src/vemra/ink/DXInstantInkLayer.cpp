#include "vemra/ink/DXInstantInkLayer.h"

namespace VemraDX {

std::shared_ptr<DXInstantInkLayer> DXInstantInkLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit,
    const std::shared_ptr<IInkObjectDataSet>& dataSet, float x, float y, float width,
    float height) {
  return std::make_shared<DXInstantInkLayer>(Key{}, transit, *NotNull(dataSet, "data set"),
                                             Rect{x, y, width, height});
}

DXInstantInkLayer::DXInstantInkLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                                     const IInkObjectDataSet& dataSet, Rect viewport)
    : resources(ResourcesOf(transit)), viewport(ValidExtent(viewport, "An ink layer's viewport")) {
  if (dataSet.CanvasSize().Width < 0) {
    throw Exception(E_INVALIDARG, "An ink data set without a canvas cannot be shown");
  }
  if (!dataSet.ClearBaseObjects()) Fill(baseObjects, dataSet.BaseObjects());
  Fill(objects, dataSet.Objects());
  for (const Guid& id : Items(dataSet.RemovedIds())) objects.Remove(id);
}

void DXInstantInkLayer::Fill(DXInkObjectMap& map, const std::shared_ptr<InkObjects>& source) const {
  for (const auto& object : Items(source)) {
    if (auto drawing = CreateDXInkObject(resources, object)) map.Insert(std::move(drawing));
  }
}

void DXInstantInkLayer::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  created = false;
  baseObjects.ReleaseObjectResources();
  objects.ReleaseObjectResources();
  cache.Drop();
}

void DXInstantInkLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  if (!resources->IsReady()) return;
  baseObjects.CreateObjectResources();
  objects.CreateObjectResources();
  ResetCache();
  created = true;
}

void DXInstantInkLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!resources->IsReady()) return;
  baseObjects.EnsureObjectResources();
  objects.EnsureObjectResources();
  ResetCache();
}

void DXInstantInkLayer::ResetCache() {
  cache.Drop();
  changeCounter.Request();
}

bool DXInstantInkLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  return changeCounter.IsPending();
}

bool DXInstantInkLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  changeCounter.TakeSnapshot();
  if (!resources->IsReady() || !created) return false;
  if (params.flag != drawParams.flag || AreDifferent(params, drawParams)) cache.BumpCacheVersion();
  drawParams = params;

  const bool ready =
      cache.Refresh(resources->GetDeviceContext(), [this](ID2D1RenderTarget& target, auto&) {
        target.SetTransform(GetViewportTransform(drawParams));
        baseObjects.DrawFrom(target, 0);
        objects.DrawFrom(target, 0);
      });
  // A pass that only the view asked for would not be tried again.
  if (!ready) changeCounter.Request();
  return ready;
}

void DXInstantInkLayer::Draw() {
  const std::lock_guard guard(lock);
  if (!created || !resources->IsReady()) return;
  cache.Show(resources->GetDeviceContext(), Matrix3x2F::Identity(), 1);
  changeCounter.Apply();
}

Matrix3x2F DXInstantInkLayer::GetViewportTransform(const DXDrawParams& params) const {
  return ViewportToTarget(viewport, resources->GetWidth(), resources->GetHeight()) *
         params.Matrix();
}

}  // namespace VemraDX
