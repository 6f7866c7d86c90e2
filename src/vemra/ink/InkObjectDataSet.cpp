/*
 * Builds data sets from collections that it stores without reading; the shorter factory passes an
 * empty removal list to the full one. CreateObjectMap walks those collections anew on each call,
 * so its map shows what they hold at that moment.
 */
#include "vemra/ink/InkObjectDataSet.h"

#include "vemra/ink/InkObjectMap.h"

namespace VemraDX {

std::shared_ptr<InkObjectDataSet> InkObjectDataSet::CreateInstance(
    std::shared_ptr<InkObjects> objects, std::shared_ptr<IIterable<Guid>> removedIds,
    bool clearBaseObjects, std::int64_t version, std::int64_t baseVersion, Size canvasSize) {
  auto dataSet = std::make_shared<InkObjectDataSet>(Key{});
  dataSet->version = version;
  dataSet->baseVersion = baseVersion;
  dataSet->canvasSize = canvasSize;
  dataSet->objects = std::move(objects);
  dataSet->removedIds = std::move(removedIds);
  dataSet->clearBaseObjects = clearBaseObjects;
  return dataSet;
}

std::shared_ptr<InkObjectDataSet> InkObjectDataSet::CreateInstance(
    std::shared_ptr<InkObjects> objects, std::int64_t version, Size canvasSize) {
  return CreateInstance(std::move(objects), Vector<Guid>::CreateInstance(), false, version, -1,
                        canvasSize);
}

std::shared_ptr<InkObjects> InkObjectDataSet::CreateObjectMap() const {
  auto map = InkObjectMap::CreateInstance();
  if (!objects) return map;
  // A repeated Id keeps its later object and place: A, B, A gives B, A.
  for (const auto& object : Items(objects)) map->Insert(object);
  // Removal comes last, so an Id in both collections ends up absent.
  for (const Guid& id : Items(removedIds)) map->Remove(id);
  return map;
}

}  // namespace VemraDX
