#pragma once

#include "vemra/core/IDXResources.h"

namespace VemraDX {

/// Carries a holder's resources to the layers that are built for it. A host gets one from the
/// holder and passes it on unopened.
class DXResourceTransit final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXResourceTransit";

  /// For holders.
  static std::shared_ptr<DXResourceTransit> CreateInstance(
      std::shared_ptr<IDXResources> resources) {
    return std::make_shared<DXResourceTransit>(Key{}, std::move(resources));
  }
  DXResourceTransit(Key, std::shared_ptr<IDXResources> resources)
      : resources(std::move(resources)) {}

  /// For layers.
  std::shared_ptr<IDXResources> GetResources() const { return resources; }

 private:
  const std::shared_ptr<IDXResources> resources;
};

/// The resources for a layer's constructor. A null transit raises invalid-argument.
inline std::shared_ptr<IDXResources> ResourcesOf(
    const std::shared_ptr<DXResourceTransit>& transit) {
  return NotNull(transit, "resource transit")->GetResources();
}

}  // namespace VemraDX
