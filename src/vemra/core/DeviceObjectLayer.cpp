#include "vemra/core/DeviceObjectLayer.h"

namespace VemraDX {

void DeviceObjectLayer::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  isReady = false;
  buildFailed = false;
  DropDeviceObjects();
}

void DeviceObjectLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  Rebuild();
}

void DeviceObjectLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!isReady || buildFailed) Rebuild();
}

bool DeviceObjectLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  return isDirty;
}

bool DeviceObjectLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  // A layer whose objects could not all be made draws what it has, and without its main object
  // nothing; either way it keeps no other layer off the screen.
  if (!CanDraw()) return buildFailed;
  drawParams = params;
  return PrepareContent();
}

void DeviceObjectLayer::Draw() {
  const std::lock_guard guard(lock);
  if (CanDraw()) {
    DrawContent(resources->GetDeviceContext());
  } else if (!buildFailed) {
    return;
  }
  isDirty = false;
}

void DeviceObjectLayer::Rebuild() {
  DropDeviceObjects();
  if (!resources->IsReady()) return;
  isReady = true;
  isDirty = true;
  buildFailed = true;
  BuildDeviceObjects();
  buildFailed = false;
}

std::shared_ptr<ID2D1SolidColorBrush> DeviceObjectLayer::CreateVisibleBrush(Color color) const {
  if (color.A == 0) return nullptr;
  return resources->GetDeviceContext().CreateSolidColorBrush(ColorToColorF(color));
}

}  // namespace VemraDX
