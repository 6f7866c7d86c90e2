#pragma once

#include <filesystem>

namespace demo {

/// Draws a landscape off screen, of the canvas's size, and saves it as a JPEG file.
void DrawPicture(const std::filesystem::path& path);

}  // namespace demo
