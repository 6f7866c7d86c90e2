#pragma once

#include "vemra/core/IDXViewportOrder.h"

namespace VemraDX {

/// A fixed base size, for a layer that follows one when there is no other layer to follow.
class DXViewportOrder final : public Object, public IDXViewportOrder {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXViewportOrder";

  static std::shared_ptr<DXViewportOrder> CreateInstance(Size size) {
    return std::make_shared<DXViewportOrder>(Key{}, size);
  }
  DXViewportOrder(Key, Size size) : size(ValidExtent(size, "A viewport order's size")) {}

  Size GetSize() const override { return size; }

 private:
  const Size size;
};

}  // namespace VemraDX
