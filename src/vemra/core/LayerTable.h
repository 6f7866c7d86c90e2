#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "vemra/core/IDXLayer.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// The layers of a holder in their drawing order, with the rules of IDXLayerHolder. It has no lock;
/// only Count may be called while another thread uses it.
class LayerTable {
 public:
  /// Every change sets `redraw`, also one that fails half-way.
  explicit LayerTable(bool& redraw) : redraw(redraw) {}

  std::uint32_t Count() const { return count; }
  /// -1 when absent.
  std::int32_t IndexOf(const Guid& id) const;

  Guid Add(std::shared_ptr<IDXLayer> layer);
  std::shared_ptr<IDXLayer> Replace(const Guid& id, std::shared_ptr<IDXLayer> layer);
  /// Returns the layer, or null, so that the holder can drop it outside its lock.
  std::shared_ptr<IDXLayer> Remove(const Guid& id);
  /// Empties the table, then releases every layer that was in it from the bottom, also those after
  /// one that fails, and raises the first failure at the end.
  void Clear();

  /// Calls one of the device operations on each layer, from the bottom, also on those above one
  /// that fails, and raises the first failure at the end.
  void ForEach(void (IDXLayer::*operation)()) const;

  /// Asks every layer, also when the answer is already known, so that all of them see the time.
  bool IsAnyDirty(double seconds) const;

  /// Stops at the first layer that is not ready, and answers false then.
  bool Update(DXDrawParams params) const;

  /// Clears the target and draws every layer. Returns the result of ending the drawing, which is
  /// also ended when a layer raises.
  [[nodiscard]] HRESULT Draw(ID2D1DeviceContext& context) const;

 private:
  bool& redraw;
  std::map<Guid, std::shared_ptr<IDXLayer>> layers;
  std::vector<Guid> layerOrder;
  std::atomic<std::uint32_t> count{0};
};

}  // namespace VemraDX
