#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1Geometry.h"

namespace VemraDX {

/// Sends the figures that `text` describes to `sink`, and leaves closing it to the caller.
///
/// The text may begin with F0 (alternate fill, the default) or F1 (winding). Then come the commands
/// M, L, H, V, C, Q, A and Z with their usual numbers, separated by spaces and commas and written
/// the same in every locale. Stored markup depends on these oddities:
/// - Only m is relative. The other lower-case letters mean the same as their capitals.
/// - Each further pair after M or m begins a figure of its own.
/// - S and T are passed over, and Z does not move the current point.
/// - At most one separator may stand between a command's last number and the next command.
///
/// Returns S_FALSE for an empty text, and E_INVALIDARG for a bad fill rule or a missing number;
/// what the sink has received by then stays there.
[[nodiscard]] HRESULT ParsePathMarkup(const wchar_t* text, ID2D1GeometrySink& sink);

}  // namespace VemraDX
