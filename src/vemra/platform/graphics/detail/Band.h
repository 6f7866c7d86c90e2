#pragma once

#include <span>

#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/graphics/detail/Command.h"

namespace VemraDX::platform::detail {

using Surface = Handle<cairo_surface_t, cairo_surface_destroy>;
using Context = Handle<cairo_t, cairo_destroy>;

/// A surface over the pixels, which have to outlive it. Each thread needs its own.
Surface WrapPixels(const PixelBuffer& pixels);

cairo_format_t CairoFormat(PixelFormat format);

/// Adds the path's figures to Cairo's current path and sets its fill rule.
void AppendPath(cairo_t* cairo, const Path& path);

/// Carries out the commands within the rows from `top` up to `bottom`. Calls for different rows
/// share nothing and may run at the same time. With `gather`, fills that can be made as one are,
/// which gives the same pixels: it pays when many bands compete for Cairo's shared pools.
void DrawBand(PixelBuffer& target, int top, int bottom, std::span<const Command> commands,
              bool gather = false);

}  // namespace VemraDX::platform::detail
