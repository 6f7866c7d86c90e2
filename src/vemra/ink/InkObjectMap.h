#pragma once

#include "vemra/ink/IInkObject.h"
#include "vemra/ink/OrderedGuidMap.h"

namespace VemraDX {

/// Ink objects in drawing order, each Id once: what a host can keep its ink in.
class InkObjectMap final : public OrderedGuidMap<IInkObject> {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.InkObjectMap";

  static std::shared_ptr<InkObjectMap> CreateInstance() {
    return std::make_shared<InkObjectMap>(Key{});
  }
  explicit InkObjectMap(Key) {}
};

}  // namespace VemraDX
