#include "vemra/core/LayerTable.h"

#include <algorithm>
#include <functional>

namespace VemraDX {
namespace {

// The passes between two tries of a layer that keeps failing: about four seconds at 60 Hz. A try
// that gets as far as drawing costs a whole frame, so an idle panel can afford few of them.
constexpr int RetryInterval = 256;

}  // namespace

std::int32_t LayerTable::IndexOf(const Guid& id) const {
  const auto found = std::ranges::find(layerOrder, id);
  return found == layerOrder.end() ? -1 : static_cast<std::int32_t>(found - layerOrder.begin());
}

void LayerTable::Fail(const Guid& id, Entry& entry, Stage stage) {
  // A layer that drops out changes the picture; one that fails again does not.
  if (!entry.failure) {
    redraw = true;
    entry.passesToRetry = 1;  // A passing failure costs it a pass.
  } else {
    WaitLonger(entry);
  }
  entry.failure = std::current_exception();
  entry.failedIn = stage;
  entry.retrying = false;
  if (std::ranges::find(newlyFailed, id) == newlyFailed.end()) newlyFailed.push_back(id);
}

void LayerTable::WaitLonger(Entry& entry) {
  entry.passesToRetry = RetryInterval;
  entry.retrying = false;
}

void LayerTable::Succeeded(Entry& entry, Stage stage) {
  if (entry.heard == stage) entry.heard = Stage::None;
}

bool LayerTable::Attempt(const Guid& id, Entry& entry, void (IDXLayer::*operation)()) {
  try {
    std::invoke(operation, *entry.layer);
  } catch (...) {
    Fail(id, entry, Stage::Device);
    entry.needsRemake = true;
    return true;
  }
  // A mended layer is drawn again. A release makes nothing, so it does not show that the cause
  // of what the host heard of has gone.
  if (std::exchange(entry.failure, nullptr)) redraw = true;
  if (operation != &IDXLayer::ReleaseDeviceResources) {
    entry.needsRemake = false;
    Succeeded(entry, Stage::Device);
  }
  return false;
}

void LayerTable::Raise(Entry& entry) {
  entry.heard = entry.failedIn;
  std::rethrow_exception(entry.failure);
}

Guid LayerTable::Add(std::shared_ptr<IDXLayer> layer) {
  const Guid id = NewGuid();
  Entry& added = layers.emplace(id, Entry{NotNull(std::move(layer), "layer")}).first->second;
  layerOrder.push_back(id);
  ++count;
  redraw = true;
  if (Attempt(id, added, &IDXLayer::CreateDeviceResources)) Raise(added);
  return id;
}

std::shared_ptr<IDXLayer> LayerTable::Replace(const Guid& id, std::shared_ptr<IDXLayer> layer) {
  NotNull(layer, "layer");
  const auto found = layers.find(id);
  if (found == layers.end()) throw Exception(E_INVALIDARG, "There is no layer with this Guid");
  Entry& entry = found->second;
  redraw = true;
  if (Attempt(id, entry, &IDXLayer::ReleaseDeviceResources)) Raise(entry);
  auto old = std::exchange(entry, Entry{std::move(layer)}).layer;
  if (Attempt(id, entry, &IDXLayer::CreateDeviceResources)) Raise(entry);
  return old;
}

std::shared_ptr<IDXLayer> LayerTable::Remove(const Guid& id) {
  auto removed = layers.extract(id);
  if (!removed) return nullptr;
  std::erase(layerOrder, removed.key());
  --count;
  redraw = true;
  Entry& entry = removed.mapped();
  if (Attempt(id, entry, &IDXLayer::ReleaseDeviceResources)) std::rethrow_exception(entry.failure);
  return entry.layer;
}

void LayerTable::Clear() {
  redraw = true;
  const std::vector<Guid> order = std::exchange(layerOrder, {});
  auto removed = std::exchange(layers, {});
  count = 0;
  std::exception_ptr firstFailure;
  for (const Guid& id : order) {
    Entry& entry = removed.at(id);
    if (Attempt(id, entry, &IDXLayer::ReleaseDeviceResources) && !firstFailure) {
      firstFailure = entry.failure;
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

void LayerTable::Sweep(void (IDXLayer::*operation)(), bool remakeFailed) {
  for (const Guid& id : layerOrder) {
    Entry& entry = layers.at(id);
    const bool remake = remakeFailed && (entry.failure || entry.needsRemake);
    const auto attempted = remake ? &IDXLayer::CreateDeviceResources : operation;
    if (attempted != nullptr) (void)Attempt(id, entry, attempted);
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
    // A layer that a later call of the same work mended has nothing to report.
    const auto found = layers.find(id);
    if (found == layers.end()) continue;
    Entry& entry = found->second;
    if (!entry.failure || entry.heard == entry.failedIn) continue;
    entry.heard = entry.failedIn;
    return entry.failure;
  }
  return nullptr;
}

bool LayerTable::IsAnyDirty(double seconds) {
  bool anyDirty = false;
  for (const Guid& id : layerOrder) {
    Entry& entry = layers.at(id);
    entry.retrying = false;
    bool dirty = false;
    try {
      dirty = entry.layer->IsDirty(seconds);
    } catch (...) {
      Fail(id, entry, Stage::Dirty);
      continue;
    }
    Succeeded(entry, Stage::Dirty);
    // A failed layer that turns dirty has changed, perhaps through its own setter: it is worth a
    // try at once. One that stays dirty may have been mended all the same, since a setter cannot
    // make it dirtier; its Update is cheap to try in every pass, and shows whether it is back.
    // Only a layer whose Draw raised is not tried in every pass, since only drawing shows whether
    // it is back, and that costs a frame.
    const bool turnedDirty = dirty && !entry.wasDirty;
    const bool updateShows = dirty && entry.failedIn != Stage::Draw;
    entry.wasDirty = dirty;
    if (!entry.failure) {
      anyDirty |= dirty;
      continue;
    }
    // It waits on while a layer that is not ready keeps the passes from reaching it.
    if (entry.passesToRetry > 0) --entry.passesToRetry;
    entry.retrying = turnedDirty || updateShows || entry.passesToRetry == 0;
  }
  return anyDirty;
}

bool LayerTable::HasRetries() const {
  return std::ranges::any_of(layers, [](const auto& item) { return item.second.retrying; });
}

LayerTable::Readiness LayerTable::Update(DXDrawParams params) {
  bool changed = false;
  for (const Guid& id : layerOrder) {
    Entry& entry = layers.at(id);
    if (entry.failure && !entry.retrying) continue;
    bool ready = false;
    try {
      ready = entry.layer->Update(params);
    } catch (...) {
      changed |= !entry.failure;
      Fail(id, entry, Stage::Update);
      continue;
    }
    Succeeded(entry, Stage::Update);
    if (entry.failure) {
      // A layer that is tried again holds back no pass: until it is ready, it stays out.
      if (ready) {
        changed = true;
      } else {
        WaitLonger(entry);
      }
    } else if (!ready) {
      // So that what has dropped out is shown to have gone once the layer is ready.
      if (changed) redraw = true;
      return Readiness::NotReady;
    }
  }
  return changed ? Readiness::Changed : Readiness::Ready;
}

bool LayerTable::CallDraw(const Guid& id, Entry& entry) {
  try {
    entry.layer->Draw();
  } catch (...) {
    Fail(id, entry, Stage::Draw);
    return false;
  }
  Succeeded(entry, Stage::Draw);
  if (std::exchange(entry.failure, nullptr)) entry.retrying = false;
  return true;
}

bool LayerTable::DrawEach() {
  for (const Guid& id : layerOrder) {
    Entry& entry = layers.at(id);
    if (entry.failure && !entry.retrying) continue;
    if (!CallDraw(id, entry)) return false;
  }
  return true;
}

HRESULT LayerTable::Draw(ID2D1DeviceContext& context) {
  // Each new start leaves out one more layer, so this ends.
  for (;;) {
    DrawScope drawing(context);
    context.Clear();
    const bool whole = DrawEach();
    const HRESULT result = drawing.End();
    if (whole) return result;
    // The failed layer may have left the drawing in any state; the next start shows whether the
    // target itself is at fault.
    Handled(result);
  }
}

}  // namespace VemraDX
