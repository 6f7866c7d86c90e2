/*
 * Runs a panel whose layers are drawn by an asynchronous loop. Loading, visibility, size, scale,
 * suspension and display changes each lead to a few steps, taken under frameLock: create, resize
 * or release the swap chain, and start or stop the loop. The panel has a swap chain only while it
 * is loaded and visible with a usable size and scale. A loop is known by its cancellation token,
 * so calls from one that has been stopped are ignored.
 */
#include "vemra/core/DXVSyncPanel.h"

#include <cmath>

#include "vemra/core/DeviceLoss.h"
#include "vemra/core/RenderLoop.h"
#include "vemra/platform/ui/Application.h"

namespace VemraDX {
namespace {

bool IsInvalidExtent(double extent) {
  return !std::isfinite(extent) || std::abs(extent) < Epsilon;
}

// A display scale has to be positive as well: there are no pixels to make at 0, or below it.
bool IsInvalidScale(float scale) {
  return !std::isfinite(scale) || scale < Epsilon;
}

bool IsNegligible(double difference) {
  return std::abs(difference) < Epsilon;
}

}  // namespace

std::shared_ptr<DXVSyncPanel> DXVSyncPanel::CreateInstance() {
  // Subscribing waits until make_shared has returned, because the handlers need a weak reference
  // to the panel, which its constructor cannot give.
  auto panel = std::make_shared<DXVSyncPanel>(Key{});
  panel->Listen(panel->Loaded(), &DXVSyncPanel::OnLoaded);
  panel->Listen(panel->Unloaded(), &DXVSyncPanel::OnUnloaded);
  panel->Listen(panel->SizeChanged(), &DXVSyncPanel::OnSizeChanged);
  panel->Listen(panel->CompositionScaleChanged(), &DXVSyncPanel::OnCompositionScaleChanged);
  return panel;
}

DXVSyncPanel::DXVSyncPanel(Key)
    : displayResources(std::make_shared<DXDisplayResources>(DXFactories::CreateForHolder())) {}

// The event gets only a weak reference, so subscribing to the application's long-lived events does
// not keep the panel alive.
template <class EventType, class Method>
void DXVSyncPanel::Listen(EventType& event, Method method) {
  subscriptions.push_back(event.Subscribe(WeakHandler(Weak(this), method)));
}

std::unique_lock<CriticalSection> DXVSyncPanel::LockFrameOnUiThread() {
  // Checked before locking, so a call from a wrong thread fails without waiting for a frame.
  Dispatcher().VerifyAccess();
  return std::unique_lock(frameLock);
}

std::shared_ptr<DXResourceTransit> DXVSyncPanel::GetResourceTransit() const {
  return DXResourceTransit::CreateInstance(displayResources);
}

// Properties and the view

void DXVSyncPanel::RegisterDependencyProperties() {
  VideoSupportingProperty();
  IsFirstFrameRenderedProperty();
  TransitionPointProperty();
  TransformOriginProperty();
}

const DependencyProperty<bool>& DXVSyncPanel::VideoSupportingProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXVSyncPanel>(
      L"VideoSupporting", false, &DXVSyncPanel::OnVideoSupportingChanged);
  return property;
}

const DependencyProperty<bool>& DXVSyncPanel::IsFirstFrameRenderedProperty() {
  static const auto& property =
      DependencyProperty<bool>::Register<DXVSyncPanel>(L"IsFirstFrameRendered", false);
  return property;
}

const DependencyProperty<double>& DXVSyncPanel::TransitionPointProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXVSyncPanel>(
      L"TransitionPoint", 1.0, &DXVSyncPanel::OnTransitionPointChanged);
  return property;
}

const DependencyProperty<Point>& DXVSyncPanel::TransformOriginProperty() {
  // The default is the centre: the anchor is a fraction of the target's size, so 0.5 of 400 DIPs
  // is 200.
  static const auto& property = DependencyProperty<Point>::Register<DXVSyncPanel>(
      L"TransformOrigin", {0.5F, 0.5F}, &DXVSyncPanel::OnTransformOriginChanged);
  return property;
}

// The host asked for this, so a layer that cannot be made for the new device is its to hear of.
void DXVSyncPanel::OnVideoSupportingChanged() {
  // A hidden panel can leave this: CreateSwapChain reads VideoSupporting when the panel is next
  // shown.
  if (!IsVisible()) return;
  const std::lock_guard guard(frameLock);
  if (isLoaded) layers.SweepForHost([this] { CreateSwapChainAndStart(); });
}

void DXVSyncPanel::OnTransitionPointChanged() {
  viewTransformManager.SetProgress(TransitionPoint());
}

void DXVSyncPanel::OnTransformOriginChanged() {
  const Point origin = TransformOrigin();
  viewTransformManager.SetAnchor(origin.X, origin.Y);
}

void DXVSyncPanel::SetTransform(float scaleX, float scaleY, float translationX,
                                float translationY) {
  Dispatcher().VerifyAccess();
  viewTransformManager.SetTransform(scaleX, scaleY, translationX, translationY);
}

DXViewTransform DXVSyncPanel::AnimateTransform(float scaleX, float scaleY, float translationX,
                                               float translationY) {
  Dispatcher().VerifyAccess();
  return viewTransformManager.AnimateTransform(scaleX, scaleY, translationX, translationY);
}

// The layer table

Guid DXVSyncPanel::AddLayer(std::shared_ptr<IDXLayer> layer) {
  const auto guard = LockFrameOnUiThread();
  return layers.Add(std::move(layer));
}

std::shared_ptr<IDXLayer> DXVSyncPanel::ReplaceLayer(const Guid& id,
                                                     std::shared_ptr<IDXLayer> layer) {
  const auto guard = LockFrameOnUiThread();
  return layers.Replace(id, std::move(layer));
}

void DXVSyncPanel::RemoveLayer(const Guid& id) {
  auto guard = LockFrameOnUiThread();
  // Declared after the guard, this is destroyed before it. Without the explicit unlock the layer
  // would be released under the frame lock.
  const auto removed = layers.Remove(id);
  // A layer's last release may wait for its own threads, so it comes after the frame lock.
  guard.unlock();
}

// The life cycle

void DXVSyncPanel::OnLoaded() {
  // Loaded can come again when the panel is moved, and the application's events must not be
  // subscribed to twice.
  if (std::exchange(handlersRegistered, true)) return;
  Application& application = Application::Current();
  Listen(application.Suspending(), &DXVSyncPanel::OnSuspending);
  Listen(application.Resuming(), &DXVSyncPanel::OnResuming);
  Listen(application.DisplayContentsInvalidated(), &DXVSyncPanel::OnDisplayContentsInvalidated);
  subscriptions.push_back(
      Observe(VisibilityProperty(), WeakHandler(Weak(this), &DXVSyncPanel::OnVisibilityChanged)));
  Activate();
}

void DXVSyncPanel::OnUnloaded() {
  if (Parent()) return;  // The panel is only being moved.
  subscriptions.clear();
  Deactivate();
}

void DXVSyncPanel::Activate() {
  const std::lock_guard guard(frameLock);
  if (std::exchange(isLoaded, true)) return;
  ResetFrameState();
  if (IsVisible()) CreateSwapChainAndStart();
}

void DXVSyncPanel::Deactivate() {
  const std::lock_guard guard(frameLock);
  if (!std::exchange(isLoaded, false)) return;
  StopRenderLoop();
  ReleaseSwapChain();
}

// The notice's own value is stale when an earlier observer has changed the property again.
void DXVSyncPanel::OnVisibilityChanged(
    const DependencyPropertyChangedEventArgs<platform::Visibility>&) {
  if (!isLoaded) return;
  const std::lock_guard guard(frameLock);
  if (IsVisible()) return CreateSwapChainAndStart();
  StopRenderLoop();
  ReleaseSwapChain();
}

void DXVSyncPanel::OnSuspending() {
  const std::lock_guard guard(frameLock);
  if (!isLoaded) return;
  StopRenderLoop();
  // The swap chain and the layers stay, so OnResuming has only the loop to start.
  displayResources->DeviceResources().TrimDevice();
}

void DXVSyncPanel::OnResuming() {
  const std::lock_guard guard(frameLock);
  if (isLoaded && IsVisible()) StartRenderLoop();
}

void DXVSyncPanel::OnDisplayContentsInvalidated() {
  const std::lock_guard guard(frameLock);
  if (!isLoaded) return;
  const HRESULT result = displayResources->DeviceResources().ValidateDevice();
  if (!IsDeviceLost(result, "Cannot check the graphics device")) return;
  // While the panel is hidden, the lost device is only dropped; showing the panel makes a new one.
  if (!IsVisible()) return ReleaseSwapChain();
  CreateSwapChainAndStart();
}

void DXVSyncPanel::OnSizeChanged(Size size) {
  const std::lock_guard guard(frameLock);
  if (!isLoaded) return;
  // A size of 0 by 0 releases everything, 300 by 200 after it creates a swap chain, and 300 by 201
  // then resizes that one on the same device. A difference below Epsilon is left alone.
  if (!IsVisible() || IsInvalidExtent(size.Width) || IsInvalidExtent(size.Height)) {
    ReleaseSwapChain();
  } else if (!displayResources->IsReady()) {
    CreateSwapChainAndStart();
  } else if (!IsNegligible(displayResources->GetWidth() - size.Width) ||
             !IsNegligible(displayResources->GetHeight() - size.Height)) {
    ResizeSwapChain(size.Width, size.Height, displayResources->ScaleX(),
                    displayResources->ScaleY());
  }
}

void DXVSyncPanel::OnCompositionScaleChanged() {
  const std::lock_guard guard(frameLock);
  if (!isLoaded) return;
  const float scaleX = CompositionScaleX();
  const float scaleY = CompositionScaleY();
  if (!IsVisible() || IsInvalidScale(scaleX) || IsInvalidScale(scaleY)) {
    ReleaseSwapChain();
  } else if (!displayResources->IsReady()) {
    CreateSwapChainAndStart();
  } else if (!IsNegligible(displayResources->ScaleX() - scaleX) ||
             !IsNegligible(displayResources->ScaleY() - scaleY)) {
    // The size is the one already in use, just as OnSizeChanged keeps the scale in use: each event
    // changes its own half.
    ResizeSwapChain(displayResources->GetWidth(), displayResources->GetHeight(), scaleX, scaleY);
  }
}

// The swap chain

bool DXVSyncPanel::CreateSwapChain(double width, double height) {
  // Comes before the checks, so an unusable size or scale leaves the panel empty. The false then
  // keeps CreateSwapChainAndStart from starting a loop.
  ReleaseSwapChain();
  if (IsInvalidExtent(width) || IsInvalidExtent(height) || IsInvalidScale(CompositionScaleX()) ||
      IsInvalidScale(CompositionScaleY())) {
    return false;
  }
  ThrowIfFailed(displayResources->RecreateDisplayResources(
                    VideoSupporting(), width, height, CompositionScaleX(), CompositionScaleY()),
                "Cannot create the panel's swap chain");
  SetSwapChain(displayResources->SwapChain());
  layers.CreateAll();
  return true;
}

bool DXVSyncPanel::CreateSwapChainForActualSize() {
  return CreateSwapChain(ActualWidth(), ActualHeight());
}

void DXVSyncPanel::CreateSwapChainAndStart() {
  if (CreateSwapChainForActualSize()) StartRenderLoop();
}

void DXVSyncPanel::ResizeSwapChain(double width, double height, float scaleX, float scaleY) {
  forceRedraw = true;
  // Passing the video setting in use keeps the device. The swap chain object is resized in place,
  // so SetSwapChain need not be called again.
  const HRESULT result = displayResources->CreateSwapChainResources(
      displayResources->IsVideoSupported(), width, height, scaleX, scaleY);
  // A device lost here takes the long way: everything is released and made anew, at the panel's
  // actual size and scale instead of the arguments.
  if (IsDeviceLost(result, "Cannot resize the panel")) return CreateSwapChainAndStart();
  layers.EnsureAll();
  StartRenderLoop();
}

void DXVSyncPanel::ReleaseSwapChain() {
  // The reverse of CreateSwapChain: the layers give up their resources while the device still
  // exists, and the panel lets go of the swap chain before the device goes.
  layers.ReleaseAll();
  SetSwapChain(nullptr);
  displayResources->ReleaseDisplayResources();
  forceRedraw = true;
}

// The loop

void DXVSyncPanel::StartRenderLoop() {
  // Callers need not know whether a loop runs: a second start changes nothing, and the running
  // loop goes on with the present target.
  if (renderLoopAction && renderLoopAction->Status() == AsyncStatus::Started) return;
  ResetFrameState();
  // The action holds a weak reference, so a loop that has yet to begin does not keep the panel
  // alive, and does nothing if the panel has gone.
  renderLoopAction = RunAsync([weak = Weak(this)](const CancellationToken& token) {
    if (auto panel = weak.lock()) RenderLoop(std::move(panel), token).Run();
  });
}

// The loop is not waited for. It leaves at its next check, and a new one waits for `renderLock`.
void DXVSyncPanel::StopRenderLoop() {
  // Emptied at once, so IsCurrentLoop turns down whatever the old loop still sends.
  if (const auto action = std::exchange(renderLoopAction, nullptr)) action->Cancel();
  ResetFrameState();
}

void DXVSyncPanel::ResetFrameState() {
  drawParamsManager.SetIdle();
  forceRedraw = true;
  SetValue(IsFirstFrameRenderedProperty(), false);
}

bool DXVSyncPanel::IsCurrentLoop(const CancellationToken& loop) const {
  return renderLoopAction && renderLoopAction->Token() == loop;
}

void DXVSyncPanel::RecreateTarget(const CancellationToken& loop) {
  if (!IsCurrentLoop(loop)) return;
  const std::lock_guard guard(frameLock);
  // The loop that asks is the current one, so none is started here. With an unusable size there is
  // no target until a later size or scale change makes one.
  if (isLoaded && IsVisible()) CreateSwapChainForActualSize();
}

// Only this thread changes what is read here, so there is no need to wait for the pass to end.
void DXVSyncPanel::SignalFirstFrame(const CancellationToken& loop) {
  // A late report from a stopped loop, or for a panel since hidden or unloaded, must not turn the
  // property true again after ResetFrameState.
  if (IsCurrentLoop(loop) && isLoaded && IsVisible())
    SetValue(IsFirstFrameRenderedProperty(), true);
}

}  // namespace VemraDX
