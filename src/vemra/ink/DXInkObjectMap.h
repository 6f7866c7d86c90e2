#pragma once

#include "vemra/ink/DXInkObject.h"
#include "vemra/ink/OrderedGuidMap.h"

namespace VemraDX {

/// Drawing objects in drawing order. It relies on the lock of its layer.
class DXInkObjectMap final : public OrderedGuidMap<DXInkObject> {
 public:
  using OrderedGuidMap::ForEachFrom;

  /// Draws all but the first `fromIndex` objects, and answers the index to go on from.
  std::uint32_t DrawFrom(ID2D1RenderTarget& target, std::uint32_t fromIndex) const;

  void ReleaseObjectResources() const;
  void CreateObjectResources() const;
  void EnsureObjectResources() const;
};

/// Two maps, walked as the Ids of the first and then those of the second.
class DXInkObjectMapPair final : public Object, public IIterable<Guid> {
 public:
  std::shared_ptr<IIterator<Guid>> First() const override;

  const std::shared_ptr<DXInkObjectMap> first = std::make_shared<DXInkObjectMap>();
  const std::shared_ptr<DXInkObjectMap> second = std::make_shared<DXInkObjectMap>();
};

}  // namespace VemraDX
