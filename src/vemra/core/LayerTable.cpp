#include "vemra/core/LayerTable.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace VemraDX {
namespace {

// One layer that fails must not keep the others from being called: it could leave them in a holder
// that they have left, or without the objects that they need to be drawn. The first failure is
// raised once all of them have been called.
void CallEach(const std::vector<Guid>& order, const std::function<void(const Guid&)>& call) {
  std::exception_ptr firstFailure;
  for (const Guid& id : order) {
    try {
      call(id);
    } catch (...) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace

std::int32_t LayerTable::IndexOf(const Guid& id) const {
  const auto found = std::ranges::find(layerOrder, id);
  return found == layerOrder.end() ? -1 : static_cast<std::int32_t>(found - layerOrder.begin());
}

Guid LayerTable::Add(std::shared_ptr<IDXLayer> layer) {
  const Guid id = NewGuid();
  IDXLayer& added = *layers.emplace(id, NotNull(std::move(layer), "layer")).first->second;
  layerOrder.push_back(id);
  ++count;
  redraw = true;
  added.CreateDeviceResources();
  return id;
}

std::shared_ptr<IDXLayer> LayerTable::Replace(const Guid& id, std::shared_ptr<IDXLayer> layer) {
  NotNull(layer, "layer");
  const auto entry = layers.find(id);
  if (entry == layers.end()) throw Exception(E_INVALIDARG, "There is no layer with this Guid");
  redraw = true;
  entry->second->ReleaseDeviceResources();
  auto old = std::exchange(entry->second, std::move(layer));
  entry->second->CreateDeviceResources();
  return old;
}

std::shared_ptr<IDXLayer> LayerTable::Remove(const Guid& id) {
  const auto entry = layers.extract(id);
  if (!entry) return nullptr;
  std::erase(layerOrder, entry.key());
  --count;
  redraw = true;
  entry.mapped()->ReleaseDeviceResources();
  return entry.mapped();
}

void LayerTable::Clear() {
  redraw = true;
  const std::vector<Guid> order = std::exchange(layerOrder, {});
  const auto removed = std::exchange(layers, {});
  count = 0;
  CallEach(order, [&](const Guid& id) { removed.at(id)->ReleaseDeviceResources(); });
}

void LayerTable::ForEach(void (IDXLayer::*operation)()) const {
  CallEach(layerOrder, [&](const Guid& id) { std::invoke(operation, *layers.at(id)); });
}

bool LayerTable::IsAnyDirty(double seconds) const {
  bool dirty = false;
  for (const Guid& id : layerOrder) dirty |= layers.at(id)->IsDirty(seconds);
  return dirty;
}

bool LayerTable::Update(DXDrawParams params) const {
  return std::ranges::all_of(layerOrder,
                             [&](const Guid& id) { return layers.at(id)->Update(params); });
}

HRESULT LayerTable::Draw(ID2D1DeviceContext& context) const {
  DrawScope drawing(context);
  context.Clear();
  for (const Guid& id : layerOrder) layers.at(id)->Draw();
  return drawing.End();
}

}  // namespace VemraDX
