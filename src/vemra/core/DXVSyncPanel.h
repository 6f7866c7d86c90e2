#pragma once

#include <memory>
#include <vector>

#include "vemra/core/DXDisplayResources.h"
#include "vemra/core/DXDrawParamsManager.h"
#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayerHolder.h"
#include "vemra/core/IDXPanel.h"
#include "vemra/core/LayerTable.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/ui/SwapChainPanel.h"

namespace VemraDX {

/// Shows a stack of layers, and redraws it in step with the display whenever something has changed.
///
/// Layers can be added at once. Drawing runs, on a thread of its own, while the panel has a parent
/// (Window::Content, or Parent with any IDisplay), is visible and has a size. Taking the parent
/// away ends it for good; until then the running panel keeps itself alive.
///
/// Use it on the thread that made it, which must run its dispatcher. A failure to make the device
/// comes out of the call that caused it, such as a resize. A layer whose operations raise, in its
/// device work or in a pass, draws nothing while the panel draws the others; it is tried again
/// when it turns dirty or while it stays so, now and then while it keeps failing, and made anew
/// at the next resize or new device. Only the host's own calls (the layer table, VideoSupporting)
/// raise its failure, never the display's events or the passes. Locks are taken in the order
/// `renderLock`, `frameLock`, then one of a manager or a layer.
class DXVSyncPanel final : public SwapChainPanel, public IDXLayerHolder, public IDXPanel {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXVSyncPanel";

  static std::shared_ptr<DXVSyncPanel> CreateInstance();
  explicit DXVSyncPanel(Key);

  /// Whether the device is made for video layers. That limits bitmaps to 4096 pixels a side.
  bool VideoSupporting() const { return GetValue(VideoSupportingProperty()); }
  void VideoSupporting(bool value) { SetValue(VideoSupportingProperty(), value); }

  /// Turns true once the loop has presented three frames, and false when it stops or starts.
  bool IsFirstFrameRendered() const { return GetValue(IsFirstFrameRenderedProperty()); }

  /// Between these, and until the view has settled, layers may draw at lower quality.
  void BeginInteraction() { drawParamsManager.BeginInteraction(); }
  void EndInteraction() { drawParamsManager.EndInteraction(); }

  /// What this panel's layers are built with. Any thread.
  std::shared_ptr<DXResourceTransit> GetResourceTransit() const;

  static void RegisterDependencyProperties();
  static const DependencyProperty<bool>& VideoSupportingProperty();
  static const DependencyProperty<bool>& IsFirstFrameRenderedProperty();
  static const DependencyProperty<double>& TransitionPointProperty();
  static const DependencyProperty<Point>& TransformOriginProperty();

  double TransitionPoint() const override { return GetValue(TransitionPointProperty()); }
  void TransitionPoint(double value) override { SetValue(TransitionPointProperty(), value); }
  Point TransformOrigin() const override { return GetValue(TransformOriginProperty()); }
  void TransformOrigin(Point value) override { SetValue(TransformOriginProperty(), value); }
  void SetTransform(float scaleX, float scaleY, float translationX, float translationY) override;
  DXViewTransform AnimateTransform(float scaleX, float scaleY, float translationX,
                                   float translationY) override;

  std::uint32_t LayerCount() const override { return layers.Count(); }
  Guid AddLayer(std::shared_ptr<IDXLayer> layer) override;
  std::shared_ptr<IDXLayer> ReplaceLayer(const Guid& id, std::shared_ptr<IDXLayer> layer) override;
  void RemoveLayer(const Guid& id) override;

 private:
  class RenderLoop;

  template <class EventType, class Method>
  void Listen(EventType& event, Method method);
  std::unique_lock<CriticalSection> LockFrameOnUiThread();
  bool IsVisible() const { return Visibility() == Visibility::Visible; }

  void OnLoaded();
  void OnUnloaded();
  void OnVisibilityChanged(const DependencyPropertyChangedEventArgs<platform::Visibility>& args);
  void OnSuspending();
  void OnResuming();
  void OnDisplayContentsInvalidated();
  void OnSizeChanged(Size size);
  void OnCompositionScaleChanged();
  void OnVideoSupportingChanged();
  void OnTransitionPointChanged();
  void OnTransformOriginChanged();
  void Activate();
  void Deactivate();

  // Posted by a loop, which its token identifies.
  void RecreateTarget(const CancellationToken& loop);
  void SignalFirstFrame(const CancellationToken& loop);
  bool IsCurrentLoop(const CancellationToken& loop) const;

  // These need `frameLock`.
  bool CreateSwapChain(double width, double height);
  bool CreateSwapChainForActualSize();
  void CreateSwapChainAndStart();
  void ResizeSwapChain(double width, double height, float scaleX, float scaleY);
  void ReleaseSwapChain();
  void StartRenderLoop();
  void StopRenderLoop();
  void ResetFrameState();

  CriticalSection renderLock;
  CriticalSection frameLock;
  bool isLoaded = false;
  const std::shared_ptr<DXDisplayResources> displayResources;
  std::shared_ptr<IAsyncAction> renderLoopAction;
  bool forceRedraw = false;
  LayerTable layers{forceRedraw};
  bool handlersRegistered = false;
  DXViewTransformManager viewTransformManager;
  DXDrawParamsManager drawParamsManager;
  std::vector<Subscription> subscriptions;
};

}  // namespace VemraDX
