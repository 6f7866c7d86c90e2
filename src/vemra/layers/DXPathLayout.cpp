#include "vemra/layers/DXPathLayout.h"

#include <cmath>

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

// A size that is not finite stands for one that is not given; any other has to be a side.
float ValidWanted(float side, std::string_view what) {
  if (std::isfinite(side)) (void)ValidExtent(Size{side, 0}, what);
  return side;
}

}  // namespace

DXPathLayout::DXPathLayout(Key, Size boxSize, float width, float height)
    : boxSize(ValidExtent(boxSize, "A path layout's box")),
      width(ValidWanted(width, "A path layout's width")),
      height(ValidWanted(height, "A path layout's height")) {}

}  // namespace VemraDX
