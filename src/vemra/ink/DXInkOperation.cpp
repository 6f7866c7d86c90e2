#include "vemra/ink/DXInkOperation.h"

namespace VemraDX {

DXInkOperation::DXInkOperation(bool isAdd, std::vector<std::shared_ptr<DXInkObject>> objects)
    : isAdd(isAdd), objects(std::move(objects)) {
  for (const auto& object : this->objects) keys.push_back(object->Id());
}

void DXInkOperation::Invert() {
  isAdd = !isAdd;
  if (!isAdd) return;
  for (const auto& object : objects) object->RenewId();
}

}  // namespace VemraDX
