#include "vemra/ink/DXInkManager.h"

#include <algorithm>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX {

bool DXInkManager::InsertObject(std::shared_ptr<DXInkObject> object) {
  object->EnsureDeviceResources();
  const Guid id = object->Id();
  const bool reordered = baseObjects.HasKey(id) || committed.Size() > 0 || pending.Size() > 0;
  committed.Remove(id);
  pending.Remove(id);
  baseObjects.Insert(std::move(object));
  return reordered;
}

bool DXInkManager::ClearBaseObjects() {
  if (baseObjects.Size() == 0) return false;
  baseObjects.ReleaseObjectResources();
  baseObjects.Clear();
  return true;
}

bool DXInkManager::MoveObjectToFirst(std::shared_ptr<DXInkObject> object) {
  const Guid id = object->Id();
  if (history.WasRemoved(id)) return false;
  if (auto waiting = pending.Lookup(id)) {
    pending.Remove(id);
    committed.Insert(std::move(waiting));
    return true;
  }
  object->EnsureDeviceResources();
  const bool replaces = baseObjects.Remove(id) || committed.HasKey(id);
  committed.Insert(std::move(object));
  return replaces || pending.Size() > 0;
}

bool DXInkManager::RemoveObjectById(const Guid& id) {
  history.ForgetRemoval(id);
  const auto object = committed.Lookup(id);
  if (!object) return false;
  committed.Remove(id);
  object->ReleaseDeviceResources();
  return true;
}

bool DXInkManager::AddStroke(const std::shared_ptr<DXInkObject>& stroke) {
  stroke->EnsureDeviceResources();
  pending.Insert(stroke);
  const auto operation = std::make_shared<DXInkOperation>(true, std::vector{stroke});
  history.Push(operation);
  const auto store = callback;
  if (!store || !store->StrokeAdded(stroke->GetInkObject())) return false;
  Commit(*operation);
  return pending.Size() > 0;
}

bool DXInkManager::HasObjects() const {
  return std::ranges::any_of(maps, [](const auto* map) { return map->Size() > 0; });
}

bool DXInkManager::Clear() {
  if (!HasObjects()) return false;
  std::vector<std::shared_ptr<DXInkObject>> objects;
  for (const auto* map : maps) {
    map->ForEachFrom(0, [&](const auto& object) { objects.push_back(object); });
  }
  history.Push(std::make_shared<DXInkOperation>(false, std::move(objects)));

  // The history says that they are gone, so they go even when the store fails.
  const ScopeExit emptyMaps([this] {
    ReleaseAllResources();
    for (auto* map : maps) map->Clear();
  });
  if (const auto store = callback) store->ObjectsRemoved(pair, true);
  return true;
}

void DXInkManager::ApplyOperation(const std::shared_ptr<DXInkOperation>& operation) {
  DropStaleEntries(*operation);
  if (operation->isAdd) {
    Restore(operation);
  } else {
    Withdraw(operation);
  }
}

void DXInkManager::Restore(const std::shared_ptr<DXInkOperation>& operation) {
  for (const auto& object : operation->objects) object->CreateDeviceResources();
  for (const auto& object : operation->objects) pending.Insert(object);
  const auto store = callback;
  if (store && store->ObjectsRestored(std::make_shared<DXInkOperationUnsafeObjects>(operation))) {
    Commit(*operation);
  }
}

void DXInkManager::Withdraw(const std::shared_ptr<DXInkOperation>& operation) {
  for (const Guid& id : operation->keys) {
    if (!pending.Remove(id)) committed.Remove(id);
  }
  if (const auto store = callback) {
    store->ObjectsRemoved(std::make_shared<DXInkOperationIds>(operation), false);
  }
  for (const auto& object : operation->objects) object->ReleaseDeviceResources();
}

void DXInkManager::Commit(DXInkOperation& operation) {
  DropStaleEntries(operation);
  for (const auto& object : operation.objects) MoveObjectToFirst(object);
}

// A live stroke can get a new Id while a map holds it: from the host, from another layer that
// shares it, or from our own history after a data set has brought it back. The entry under the old
// Id would make it appear twice, and no undo would find it.
void DXInkManager::DropStaleEntries(DXInkOperation& operation) {
  for (std::size_t i = 0; i < operation.objects.size(); ++i) {
    const DXInkObject& object = *operation.objects[i];
    const Guid oldKey = std::exchange(operation.keys[i], object.Id());
    if (oldKey == operation.keys[i]) continue;
    for (auto* map : maps) {
      const auto entry = map->Lookup(oldKey);
      if (entry && entry->GetInkObject() == object.GetInkObject()) map->Remove(oldKey);
    }
  }
}

std::shared_ptr<InkObjectMap> DXInkManager::ExportObjects() const {
  auto result = InkObjectMap::CreateInstance();
  for (const auto* map : maps) {
    map->ForEachFrom(0, [&](const auto& object) { result->Insert(object->GetInkObject()); });
  }
  return result;
}

void DXInkManager::ReleaseAllResources() const {
  for (const auto* map : maps) map->ReleaseObjectResources();
}

void DXInkManager::CreateAllResources() const {
  for (const auto* map : maps) map->CreateObjectResources();
}

void DXInkManager::EnsureAllResources() const {
  for (const auto* map : maps) map->EnsureObjectResources();
}

}  // namespace VemraDX
