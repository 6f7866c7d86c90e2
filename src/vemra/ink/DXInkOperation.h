#pragma once

#include <vector>

#include "vemra/ink/DXInkObject.h"

namespace VemraDX {

/// One undoable edit: some objects were added, or removed. It relies on the lock of its layer.
struct DXInkOperation {
  DXInkOperation(bool isAdd, std::vector<std::shared_ptr<DXInkObject>> objects);

  /// Turns it into its opposite. Objects come back under new Ids: to the host's store, an Id that
  /// was removed is gone for good.
  void Invert();

  bool isAdd;
  const std::vector<std::shared_ptr<DXInkObject>> objects;
  /// Each object's Id when the manager last saw it, which is its key in the maps.
  std::vector<Guid> keys;
};

/// An operation's objects as the host sees them. Each item is read when it is fetched.
template <class T, T (DXInkObject::*Read)() const>
class DXInkOperationView : public IndexedIterable<T> {
 public:
  explicit DXInkOperationView(std::shared_ptr<const DXInkOperation> operation)
      : operation(std::move(operation)) {}

  std::uint32_t Size() const override {
    return static_cast<std::uint32_t>(operation->objects.size());
  }

 private:
  T ItemAt(std::uint32_t index) const override { return (*operation->objects[index].*Read)(); }

  const std::shared_ptr<const DXInkOperation> operation;
};

class DXInkOperationIds final : public DXInkOperationView<Guid, &DXInkObject::Id> {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInkOperationIds";
  using DXInkOperationView::DXInkOperationView;
};

/// Unsafe in that they are the live strokes.
class DXInkOperationUnsafeObjects final
    : public DXInkOperationView<std::shared_ptr<IInkObject>, &DXInkObject::GetInkObject> {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInkOperationUnsafeObjects";
  using DXInkOperationView::DXInkOperationView;
};

}  // namespace VemraDX
