#pragma once

#include <unordered_set>
#include <vector>

#include "vemra/ink/DXInkOperation.h"

namespace VemraDX {

/// The edits that can be undone and redone, without limit, and the Ids that they have removed. It
/// relies on the lock of its layer.
class DXInkOperationHistory {
 public:
  using Operation = std::shared_ptr<DXInkOperation>;

  /// What could be redone is forgotten.
  void Push(Operation operation);

  bool CanUndo() const { return !undoStack.empty(); }
  bool CanRedo() const { return !redoStack.empty(); }
  /// These give the inverted operation, for the manager to apply; or null when there is none.
  Operation Undo() { return Transfer(undoStack, redoStack); }
  Operation Redo() { return Transfer(redoStack, undoStack); }

  bool WasRemoved(const Guid& id) const { return removedIds.contains(id); }
  void ForgetRemoval(const Guid& id) { removedIds.erase(id); }

 private:
  Operation Transfer(std::vector<Operation>& from, std::vector<Operation>& to);
  void RegisterRemovedIds(const DXInkOperation& operation);

  std::unordered_set<Guid> removedIds;
  std::vector<Operation> undoStack;
  std::vector<Operation> redoStack;
};

}  // namespace VemraDX
