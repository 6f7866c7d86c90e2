#pragma once

#include "vemra/core/Platform.h"

namespace VemraDX {

/// How large a path appears, and the box in which it is centred. It never changes.
class DXPathLayout final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXPathLayout";

  /// A `width` or `height` that is not finite is not given. The path keeps its proportions: it is
  /// scaled to the one that is given, fitted into both, or left at its own size. A box that cannot
  /// be drawn, or a size below 0, raises invalid-argument.
  static std::shared_ptr<DXPathLayout> CreateInstance(Size boxSize, float width, float height) {
    return std::make_shared<DXPathLayout>(Key{}, boxSize, width, height);
  }
  DXPathLayout(Key, Size boxSize, float width, float height);

  Size BoxSize() const { return boxSize; }
  float Width() const { return width; }
  float Height() const { return height; }

 private:
  const Size boxSize;
  const float width;
  const float height;
};

}  // namespace VemraDX
