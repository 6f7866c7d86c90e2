#pragma once

#include <string>

#include "vemra/core/IDXLayer.h"
#include "vemra/core/Platform.h"

namespace VemraDX {

/// Keeps a place in a holder's layers and draws nothing. A pending placeholder is never ready, so
/// nothing is drawn while it is there: put the real layer in its place with ReplaceLayer. It never
/// changes, so any thread may use it.
class DXPlaceholderLayer final : public Object, public IDXLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXPlaceholderLayer";

  static std::shared_ptr<DXPlaceholderLayer> CreateInstance(bool isPending, std::wstring tag = {});
  DXPlaceholderLayer(Key, bool isPending, std::wstring tag);

  /// The host's tag; empty when none was given.
  std::wstring Tag() const { return tag; }
  bool IsPending() const { return isPending; }

  void ReleaseDeviceResources() override {}
  void CreateDeviceResources() override {}
  void EnsureDeviceResources() override {}
  bool IsDirty(double) override { return false; }
  bool Update(DXDrawParams) override { return !isPending; }
  void Draw() override {}

 private:
  const std::wstring tag;
  const bool isPending;
};

}  // namespace VemraDX
