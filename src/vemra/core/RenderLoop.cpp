#include "vemra/core/RenderLoop.h"

#include "vemra/core/DeviceLoss.h"

namespace VemraDX {
namespace {

// So many frames are drawn after a start whether or not anything has changed.
constexpr int StartupFrames = 3;

// The pause between checks while there is no display to wait on.
constexpr std::chrono::milliseconds RetryInterval{16};

}  // namespace

DXVSyncPanel::RenderLoop::RenderLoop(std::shared_ptr<DXVSyncPanel> owner, CancellationToken token)
    : panel(std::move(owner)), resources(*panel->displayResources), token(std::move(token)) {}

void DXVSyncPanel::RenderLoop::Run() {
  const std::lock_guard guard(panel->renderLock);
  clock->Reset(0);
  // A present paces the loop by itself.
  bool mustWait = false;
  while (!token.IsCanceled()) {
    if (mustWait && !WaitForVerticalBlank()) {
      token.WaitFor(RetryInterval);
    } else {
      mustWait = !RunPass();
    }
  }
}

bool DXVSyncPanel::RenderLoop::CanDraw() const {
  return !token.IsCanceled() && panel->isLoaded && resources.IsReady();
}

bool DXVSyncPanel::RenderLoop::WaitForVerticalBlank() {
  std::unique_lock guard(panel->frameLock);
  if (!CanDraw()) return false;
  const auto output = resources.DeviceResources().Output();
  guard.unlock();
  return !Failed(Handled(output->WaitForVBlank()));
}

bool DXVSyncPanel::RenderLoop::RunPass() {
  const std::lock_guard guard(panel->frameLock);
  if (!CanDraw()) return false;
  DXDrawParams params;
  const bool viewChanged = panel->drawParamsManager.ComputeDrawParams(
      panel->viewTransformManager.GetTransformState(), resources.GetWidth(), resources.GetHeight(),
      params);
  LayerTable& layers = panel->layers;
  const bool layerChanged = layers.IsAnyDirty(clock->Time());
  // A layer that failed is tried again now and then; that alone draws only when it is back.
  const bool due = !firstFrameSignalled || panel->forceRedraw || viewChanged || layerChanged;
  if (!due && !layers.HasRetries()) return false;

  panel->forceRedraw = false;
  const LayerTable::Readiness readiness = layers.Update(params);
  if (readiness == LayerTable::Readiness::NotReady) {
    // A layer that draws into bitmaps of its own meets a lost device first, and would keep every
    // pass from getting far enough to notice.
    if (Failed(resources.DeviceResources().Device()->GetDeviceRemovedReason())) RequestNewTarget();
    return false;
  }
  if (!due && readiness != LayerTable::Readiness::Changed) return false;
  if (!DrawAndPresent()) return false;
  CountPresent();
  return true;
}

bool DXVSyncPanel::RenderLoop::DrawAndPresent() {
  HRESULT drawn = S_OK;
  try {
    drawn = panel->layers.Draw(resources.GetDeviceContext());
  } catch (...) {
    return false;  // The previous frame stays on screen.
  }
  if (drawn != D2DERR_RECREATE_TARGET) {
    ThrowIfFailed(drawn, "Cannot draw the panel");
    if (!IsDeviceLost(resources.SwapChain()->Present(), "Cannot present the panel")) return true;
  }
  Handled(drawn);
  RequestNewTarget();
  return false;
}

void DXVSyncPanel::RenderLoop::CountPresent() {
  if (firstFrameSignalled || ++presentCount < StartupFrames) return;
  firstFrameSignalled = true;
  panel->Dispatcher().RunAsync(CoreDispatcherPriority::High,
                               [panel = panel, loop = token] { panel->SignalFirstFrame(loop); });
}

void DXVSyncPanel::RenderLoop::RequestNewTarget() {
  const auto& device = resources.DeviceResources().Device();
  if (std::exchange(lostDevice, device).lock() == device) return;
  panel->Dispatcher().RunAsync(CoreDispatcherPriority::Normal,
                               [panel = panel, loop = token] { panel->RecreateTarget(loop); });
}

}  // namespace VemraDX
