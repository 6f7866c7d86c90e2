#pragma once

#include <memory>
#include <string>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"
#include "vemra/platform/ui/TextTypes.h"

namespace demo {

/// Everything is laid out on this canvas, in DIPs, and fitted into the target.
inline constexpr VemraDX::Size Canvas{1280, 720};
inline constexpr VemraDX::Rect WholeCanvas{0, 0, Canvas.Width, Canvas.Height};

// Layers that cover one place of the canvas.
using Layer = std::shared_ptr<VemraDX::IDXLayer>;
using Transit = std::shared_ptr<VemraDX::DXResourceTransit>;

Layer ColorIn(const Transit& transit, VemraDX::Rect place, VemraDX::Color color);

/// A five-pointed star, in path markup.
inline constexpr const wchar_t* StarMarkup =
    L"M 50,0 L 61,35 L 98,35 L 68,57 L 79,91 L 50,70 L 21,91 L 32,57 L 2,35 L 39,35 Z";

/// The path is scaled to fit, and centred.
Layer PathIn(const Transit& transit, VemraDX::Rect place, std::wstring markup, VemraDX::Color fill,
             VemraDX::Color stroke = {}, float strokeWidth = 0);

struct TextStyle {
  double size = 32;
  VemraDX::Color color{255, 255, 255, 255};
  VemraDX::platform::TextAlignment alignment = VemraDX::platform::TextAlignment::Left;
  VemraDX::Color background;
};

Layer TextIn(const Transit& transit, VemraDX::Rect place, std::wstring text,
             const TextStyle& style);

}  // namespace demo
