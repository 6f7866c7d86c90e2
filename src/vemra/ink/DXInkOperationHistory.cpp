#include "vemra/ink/DXInkOperationHistory.h"

namespace VemraDX {

void DXInkOperationHistory::Push(Operation operation) {
  RegisterRemovedIds(*operation);
  undoStack.push_back(std::move(operation));
  redoStack.clear();
}

DXInkOperationHistory::Operation DXInkOperationHistory::Transfer(std::vector<Operation>& from,
                                                                 std::vector<Operation>& to) {
  if (from.empty()) return nullptr;
  const Operation operation = to.emplace_back(from.back());
  from.pop_back();
  operation->Invert();
  RegisterRemovedIds(*operation);
  return operation;
}

void DXInkOperationHistory::RegisterRemovedIds(const DXInkOperation& operation) {
  if (operation.isAdd) return;
  for (const auto& object : operation.objects) removedIds.insert(object->Id());
}

}  // namespace VemraDX
