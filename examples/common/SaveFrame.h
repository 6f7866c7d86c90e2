#pragma once

#include <filesystem>

#include "vemra/platform/ui/IDisplay.h"

namespace example {

/// Writes a frame that a panel presented as a PNG file.
void SaveFrame(const VemraDX::platform::Frame& frame, const std::filesystem::path& path);

}  // namespace example
