#pragma once

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"
#include "vemra/ink/DXInkCache.h"
#include "vemra/ink/DXInkObjectMap.h"
#include "vemra/ink/IInkObjectDataSet.h"

namespace VemraDX {

/// Shows the ink that a data set held at construction. It is drawn once into a bitmap, and again
/// only when the view or the target changes. A data set without a canvas (one of negative width)
/// is refused: its ink could never be drawn, and the layer would hold back every pass of a panel.
class DXInstantInkLayer final : public Object, public IDXLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInstantInkLayer";

  /// The rectangle is the region of the canvas that is fitted into the target. One that cannot be
  /// drawn (a side below 0, a value that is not finite) raises invalid-argument.
  static std::shared_ptr<DXInstantInkLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit,
      const std::shared_ptr<IInkObjectDataSet>& dataSet, float x, float y, float width,
      float height);
  DXInstantInkLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                    const IInkObjectDataSet& dataSet, Rect viewport);

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 private:
  void Fill(DXInkObjectMap& map, const std::shared_ptr<InkObjects>& source) const;
  void ResetCache();
  Matrix3x2F GetViewportTransform(const DXDrawParams& params) const;

  CriticalSection lock;
  bool created = false;
  const std::shared_ptr<IDXResources> resources;
  const Rect viewport;
  DXDrawParams drawParams;
  DXInkObjectMap baseObjects;
  DXInkObjectMap objects;
  DXInkCache cache;
  ChangeTracker changeCounter;
};

}  // namespace VemraDX
