#include "vemra/core/DeviceObjectLayer.h"

namespace VemraDX {

void DeviceObjectLayer::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  isReady = false;
  DropDeviceObjects();
}

void DeviceObjectLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  Rebuild();
}

void DeviceObjectLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!isReady) Rebuild();
}

bool DeviceObjectLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  return isDirty;
}

bool DeviceObjectLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  if (!CanDraw()) return false;
  drawParams = params;
  return PrepareContent();
}

void DeviceObjectLayer::Draw() {
  const std::lock_guard guard(lock);
  if (!CanDraw()) return;
  DrawContent(resources->GetDeviceContext());
  isDirty = false;
}

void DeviceObjectLayer::Rebuild() {
  DropDeviceObjects();
  if (!resources->IsReady()) return;
  isReady = true;
  isDirty = true;
  BuildDeviceObjects();
}

std::shared_ptr<ID2D1SolidColorBrush> DeviceObjectLayer::CreateVisibleBrush(Color color) const {
  if (color.A == 0) return nullptr;
  return resources->GetDeviceContext().CreateSolidColorBrush(ColorToColorF(color));
}

}  // namespace VemraDX
