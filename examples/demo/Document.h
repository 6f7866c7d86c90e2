#pragma once

#include <filesystem>

namespace demo {

/// The page's size in points, which is 1280 x 720 DIPs.
inline constexpr double PageWidth = 960;
inline constexpr double PageHeight = 540;

/// Writes a PDF file of one page: a heading, a few lines of text and a bar chart. It has the
/// proportions of the panel.
void WriteDocument(const std::filesystem::path& path);

}  // namespace demo
