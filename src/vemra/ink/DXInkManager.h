#pragma once

#include <array>

#include "vemra/ink/DXInkObjectMap.h"
#include "vemra/ink/DXInkOperationHistory.h"
#include "vemra/ink/IInkDataSource.h"
#include "vemra/ink/InkObjectMap.h"

namespace VemraDX {

/// The content of a live ink layer, from the bottom up: base objects, objects that the host's store
/// has committed, and objects that are pending. No Id is in two of them.
///
/// "Reordered" below means that what was drawn so far is no longer the start of the content, so a
/// cache cannot catch up by drawing on top. After an exception, assume so.
/// It relies on the lock of its layer.
class DXInkManager {
 public:
  DXInkManager() = default;
  DXInkManager(const DXInkManager&) = delete;
  DXInkManager& operator=(const DXInkManager&) = delete;
  ~DXInkManager() { ReleaseAllResources(); }

  /// Adds a base object. True when reordered.
  bool InsertObject(std::shared_ptr<DXInkObject> object);
  /// False when there were none.
  bool ClearBaseObjects();
  /// Commits an object, unless an edit has removed its Id. True when reordered.
  bool MoveObjectToFirst(std::shared_ptr<DXInkObject> object);
  /// The store has removed an Id. True when a committed object went with it.
  bool RemoveObjectById(const Guid& id);

  /// Records a finished stroke and offers it to the store. True when reordered.
  bool AddStroke(const std::shared_ptr<DXInkObject>& stroke);
  bool HasObjects() const;
  /// Erases everything, undoably. False when there was nothing.
  bool Clear();
  /// Carries out what the history's Undo or Redo gave.
  void ApplyOperation(const std::shared_ptr<DXInkOperation>& operation);

  /// The live public objects, in drawing order.
  std::shared_ptr<InkObjectMap> ExportObjects() const;

  void ReleaseAllResources() const;
  void CreateAllResources() const;
  void EnsureAllResources() const;

  /// As DXInkObjectMap::DrawFrom.
  std::uint32_t DrawBaseFrom(ID2D1RenderTarget& target, std::uint32_t fromIndex) const {
    return baseObjects.DrawFrom(target, fromIndex);
  }
  std::uint32_t DrawFirstFrom(ID2D1RenderTarget& target, std::uint32_t fromIndex) const {
    return committed.DrawFrom(target, fromIndex);
  }
  std::uint32_t DrawSecondFrom(ID2D1RenderTarget& target, std::uint32_t fromIndex) const {
    return pending.DrawFrom(target, fromIndex);
  }

  /// That of the data set that was loaded last.
  std::int64_t version = 0;
  DXInkOperationHistory history;
  /// It may be replaced from inside its own call, so each call holds a reference of its own.
  std::shared_ptr<IInkDataSourceCallback> callback;

 private:
  void Restore(const std::shared_ptr<DXInkOperation>& operation);
  void Withdraw(const std::shared_ptr<DXInkOperation>& operation);
  void Commit(DXInkOperation& operation);
  void DropStaleEntries(DXInkOperation& operation);

  DXInkObjectMap baseObjects;
  const std::shared_ptr<DXInkObjectMapPair> pair = std::make_shared<DXInkObjectMapPair>();
  DXInkObjectMap& committed = *pair->first;
  DXInkObjectMap& pending = *pair->second;
  const std::array<DXInkObjectMap*, 3> maps{&baseObjects, &committed, &pending};
};

}  // namespace VemraDX
