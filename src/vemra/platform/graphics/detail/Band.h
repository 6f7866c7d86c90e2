#pragma once

#include <span>

#include "vemra/platform/graphics/detail/Command.h"

namespace VemraDX::platform::detail {

cairo_format_t CairoFormat(PixelFormat format);

/// Adds the path's figures to Cairo's current path and sets its fill rule.
void AppendPath(cairo_t* cairo, const Path& path);

/// Carries out the commands within the rows from `top` up to `bottom`. Calls for different rows
/// share nothing and may run at the same time.
void DrawBand(PixelBuffer& target, int top, int bottom, std::span<const Command> commands);

}  // namespace VemraDX::platform::detail
