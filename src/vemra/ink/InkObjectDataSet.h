#pragma once

#include "vemra/ink/IInkObjectDataSet.h"

namespace VemraDX {

/// A data set without base objects. It refers to the collections that it is given, so they are read
/// only when a layer loads it.
class InkObjectDataSet final : public Object, public IInkObjectDataSet {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.InkObjectDataSet";

  static std::shared_ptr<InkObjectDataSet> CreateInstance(
      std::shared_ptr<InkObjects> objects, std::shared_ptr<IIterable<Guid>> removedIds,
      bool clearBaseObjects, std::int64_t version, std::int64_t baseVersion, Size canvasSize);
  /// One that removes nothing, with a base version of -1.
  static std::shared_ptr<InkObjectDataSet> CreateInstance(std::shared_ptr<InkObjects> objects,
                                                          std::int64_t version, Size canvasSize);
  explicit InkObjectDataSet(Key) {}

  std::int64_t Version() const override { return version; }
  std::int64_t BaseVersion() const override { return baseVersion; }
  Size CanvasSize() const override { return canvasSize; }
  std::shared_ptr<InkObjects> Objects() const override { return objects; }
  std::shared_ptr<IIterable<Guid>> RemovedIds() const override { return removedIds; }
  bool ClearBaseObjects() const override { return clearBaseObjects; }
  std::shared_ptr<InkObjects> BaseObjects() const override { return nullptr; }
  bool HasBaseObjects() const override { return false; }
  std::shared_ptr<InkObjects> CreateObjectMap() const override;

 private:
  std::int64_t version = 0;
  std::int64_t baseVersion = 0;
  Size canvasSize;
  std::shared_ptr<InkObjects> objects;
  std::shared_ptr<IIterable<Guid>> removedIds;
  bool clearBaseObjects = false;
};

}  // namespace VemraDX
