#include "vemra/core/LayerTable.h"

#include <algorithm>
#include <functional>

namespace VemraDX {

std::int32_t LayerTable::IndexOf(const Guid& id) const {
  const auto found = std::ranges::find(layerOrder, id);
  return found == layerOrder.end() ? -1 : static_cast<std::int32_t>(found - layerOrder.begin());
}

bool LayerTable::Attempt(Entry& entry, void (IDXLayer::*operation)()) {
  try {
    std::invoke(operation, *entry.layer);
    // A mended layer is drawn again. A release makes nothing, so it does not show that the cause
    // of what the host heard of has gone.
    if (std::exchange(entry.failure, nullptr)) redraw = true;
    if (operation != &IDXLayer::ReleaseDeviceResources) entry.reported = false;
    return false;
  } catch (...) {
    entry.failure = std::current_exception();
    return true;
  }
}

void LayerTable::Raise(Entry& entry) {
  entry.reported = true;
  std::rethrow_exception(entry.failure);
}

Guid LayerTable::Add(std::shared_ptr<IDXLayer> layer) {
  const Guid id = NewGuid();
  Entry& added =
      layers.emplace(id, Entry{NotNull(std::move(layer), "layer"), nullptr}).first->second;
  layerOrder.push_back(id);
  ++count;
  redraw = true;
  if (Attempt(added, &IDXLayer::CreateDeviceResources)) Raise(added);
  return id;
}

std::shared_ptr<IDXLayer> LayerTable::Replace(const Guid& id, std::shared_ptr<IDXLayer> layer) {
  NotNull(layer, "layer");
  const auto found = layers.find(id);
  if (found == layers.end()) throw Exception(E_INVALIDARG, "There is no layer with this Guid");
  Entry& entry = found->second;
  redraw = true;
  if (Attempt(entry, &IDXLayer::ReleaseDeviceResources)) Raise(entry);
  auto old = std::exchange(entry.layer, std::move(layer));
  entry.reported = false;
  if (Attempt(entry, &IDXLayer::CreateDeviceResources)) Raise(entry);
  return old;
}

std::shared_ptr<IDXLayer> LayerTable::Remove(const Guid& id) {
  auto removed = layers.extract(id);
  if (!removed) return nullptr;
  std::erase(layerOrder, removed.key());
  std::erase(newlyFailed, removed.key());
  --count;
  redraw = true;
  Entry& entry = removed.mapped();
  if (Attempt(entry, &IDXLayer::ReleaseDeviceResources)) std::rethrow_exception(entry.failure);
  return entry.layer;
}

void LayerTable::Clear() {
  redraw = true;
  const std::vector<Guid> order = std::exchange(layerOrder, {});
  auto removed = std::exchange(layers, {});
  newlyFailed.clear();
  count = 0;
  std::exception_ptr firstFailure;
  for (const Guid& id : order) {
    Entry& entry = removed.at(id);
    if (Attempt(entry, &IDXLayer::ReleaseDeviceResources) && !firstFailure) {
      firstFailure = entry.failure;
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

void LayerTable::Sweep(void (IDXLayer::*operation)(), bool remakeFailed) {
  for (const Guid& id : layerOrder) {
    Entry& entry = layers.at(id);
    const auto attempted =
        remakeFailed && entry.failure ? &IDXLayer::CreateDeviceResources : operation;
    if (attempted == nullptr) continue;
    if (Attempt(entry, attempted) && std::ranges::find(newlyFailed, id) == newlyFailed.end()) {
      newlyFailed.push_back(id);
    }
  }
}

void LayerTable::ReleaseAll() {
  Sweep(&IDXLayer::ReleaseDeviceResources, false);
}

void LayerTable::CreateAll() {
  Sweep(&IDXLayer::CreateDeviceResources, true);
}

void LayerTable::EnsureAll() {
  Sweep(&IDXLayer::EnsureDeviceResources, true);
}

void LayerTable::RemakeFailed() {
  Sweep(nullptr, true);
}

std::exception_ptr LayerTable::TakeNewFailure() {
  const std::vector<Guid> noted = std::exchange(newlyFailed, {});
  for (const Guid& id : noted) {
    // A layer that a later sweep of the same work mended has nothing to report.
    const auto found = layers.find(id);
    if (found == layers.end() || !found->second.failure || found->second.reported) continue;
    found->second.reported = true;
    return found->second.failure;
  }
  return nullptr;
}

// A failed layer still sees the time, but draws nothing, so its changes cannot be seen.
bool LayerTable::IsAnyDirty(double seconds) const {
  bool dirty = false;
  for (const Guid& id : layerOrder) {
    const Entry& entry = layers.at(id);
    dirty |= entry.layer->IsDirty(seconds) && !entry.failure;
  }
  return dirty;
}

bool LayerTable::Update(DXDrawParams params) const {
  return std::ranges::all_of(layerOrder, [&](const Guid& id) {
    const Entry& entry = layers.at(id);
    return entry.failure || entry.layer->Update(params);
  });
}

HRESULT LayerTable::Draw(ID2D1DeviceContext& context) const {
  DrawScope drawing(context);
  context.Clear();
  for (const Guid& id : layerOrder) {
    const Entry& entry = layers.at(id);
    if (!entry.failure) entry.layer->Draw();
  }
  return drawing.End();
}

}  // namespace VemraDX
