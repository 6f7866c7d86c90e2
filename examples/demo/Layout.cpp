#include "demo/Layout.h"

#include "vemra/VemraDX.h"

namespace demo {

using namespace VemraDX;

// These layers' boxes start at the origin, so the canvas is moved the other way.
Layer ColorIn(const Transit& transit, Rect place, Color color) {
  return DXInstantColorLayer::CreateInstance(transit, color, {place.Width, place.Height},
                                             {-place.X, -place.Y, Canvas.Width, Canvas.Height});
}

// The padding fills the canvas around the place.
Layer PathIn(const Transit& transit, Rect place, std::wstring markup, Color fill, Color stroke,
             float strokeWidth) {
  const Thickness around{place.X, place.Y, Canvas.Width - place.Right(),
                         Canvas.Height - place.Bottom()};
  return DXInstantPathLayer::CreateInstance(
      transit, std::move(markup),
      DXPathLayout::CreateInstance({place.Width, place.Height}, place.Width, place.Height), fill,
      stroke, strokeWidth, around);
}

Layer TextIn(const Transit& transit, Rect place, std::wstring text, const TextStyle& style) {
  return DXInstantTextLayer::CreateInstance(
      transit, std::move(text), L"DejaVu Sans", {place.Width, place.Height}, style.size, {},
      {-place.X, -place.Y, Canvas.Width, Canvas.Height}, style.color, style.alignment,
      VerticalAlignment::Top, style.background);
}

}  // namespace demo
