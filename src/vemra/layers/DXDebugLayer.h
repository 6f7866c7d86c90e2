#pragma once

#include "vemra/layers/DXInstantTextLayer.h"

namespace VemraDX {

/// Shows its holder's time in red, at the bottom right. A panel that holds one draws in every pass.
class DXDebugLayer final : public Object, public IDXLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXDebugLayer";

  /// `size` is the box that is fitted into the target.
  static std::shared_ptr<DXDebugLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, Size size);
  DXDebugLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size size);

  void ReleaseDeviceResources() override { textLayer->ReleaseDeviceResources(); }
  void CreateDeviceResources() override { textLayer->CreateDeviceResources(); }
  void EnsureDeviceResources() override { textLayer->EnsureDeviceResources(); }
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override { return textLayer->Update(params); }
  void Draw() override { textLayer->Draw(); }

 private:
  const std::shared_ptr<DXInstantTextLayer> textLayer;
};

}  // namespace VemraDX
