#include "vemra/ink/DXInkObjectMap.h"

#include <functional>

namespace VemraDX {
namespace {

class DXInkObjectMapPairIterator final : public IIterator<Guid> {
 public:
  explicit DXInkObjectMapPairIterator(const DXInkObjectMapPair& pair)
      : first(pair.first->First()), second(pair.second->First()) {}

  Guid Current() const override { return Active().Current()->Id(); }
  bool HasCurrent() const override { return Active().HasCurrent(); }
  bool MoveNext() override {
    Active().MoveNext();
    return HasCurrent();
  }

 private:
  using Position = IIterator<std::shared_ptr<DXInkObject>>;

  Position& Active() const { return first->HasCurrent() ? *first : *second; }

  const std::shared_ptr<Position> first;
  const std::shared_ptr<Position> second;
};

}  // namespace

std::uint32_t DXInkObjectMap::DrawFrom(ID2D1RenderTarget& target, std::uint32_t fromIndex) const {
  ForEachFrom(fromIndex, [&](const auto& object) { object->Draw(target, 0); });
  return std::max(fromIndex, Size());
}

void DXInkObjectMap::ReleaseObjectResources() const {
  ForEachFrom(0, std::mem_fn(&DXInkObject::ReleaseDeviceResources));
}

void DXInkObjectMap::CreateObjectResources() const {
  ForEachFrom(0, std::mem_fn(&DXInkObject::CreateDeviceResources));
}

void DXInkObjectMap::EnsureObjectResources() const {
  ForEachFrom(0, std::mem_fn(&DXInkObject::EnsureDeviceResources));
}

std::shared_ptr<IIterator<Guid>> DXInkObjectMapPair::First() const {
  return std::make_shared<DXInkObjectMapPairIterator>(*this);
}

}  // namespace VemraDX
