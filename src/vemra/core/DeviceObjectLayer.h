#pragma once

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"

namespace VemraDX {

/// The base of the layers that keep brushes or bitmaps between passes. It does their locking and
/// keeps their state; they say only how their objects are dropped, built and drawn.
class DeviceObjectLayer : public virtual IDXLayer {
 public:
  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 protected:
  explicit DeviceObjectLayer(const std::shared_ptr<DXResourceTransit>& transit)
      : resources(ResourcesOf(transit)) {}

  // All that follows is called with `lock` held.

  /// Drops the device objects and, when the resources are ready, builds them and asks for a redraw.
  /// When building raises, the layer draws what it could make (nothing without its main object) and
  /// answers ready, until a rebuild succeeds.
  void Rebuild();

  virtual void DropDeviceObjects() = 0;
  /// The layer already counts as ready and dirty, and stays so when this raises.
  virtual void BuildDeviceObjects() = 0;
  /// Whether the object without which nothing can be drawn exists.
  virtual bool HasMainObject() const = 0;
  /// Work for Update on a ready layer, after `drawParams` is stored. False means not ready.
  virtual bool PrepareContent() { return true; }
  /// Sets its own transform.
  virtual void DrawContent(ID2D1DeviceContext& context) = 0;

  /// A brush, or null for a colour that is fully transparent.
  std::shared_ptr<ID2D1SolidColorBrush> CreateVisibleBrush(Color color) const;

  mutable CriticalSection lock;
  bool isReady = false;
  const std::shared_ptr<IDXResources> resources;
  bool isDirty = false;
  DXDrawParams drawParams;

 private:
  bool CanDraw() const { return resources->IsReady() && isReady && HasMainObject(); }

  /// The last build raised; EnsureDeviceResources tries again.
  bool buildFailed = false;
};

}  // namespace VemraDX
