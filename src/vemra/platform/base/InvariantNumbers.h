#pragma once

#include <cstdint>
#include <string_view>

// Numbers as the "C" locale reads them, whatever locale the host has set. Each function skips white
// space, reads as far as it can, and gives 0 for a text that begins with no number. Any thread.
namespace VemraDX::platform {

double ParseInvariantDouble(std::wstring_view text);

/// In base 10. A value beyond the type's range gives the nearest one within it.
std::int32_t ParseInvariantInteger(std::wstring_view text);

}  // namespace VemraDX::platform
