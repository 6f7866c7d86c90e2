#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/PdfFile.h"

// Pages whose files are small but claim to cost far more to draw.
namespace VemraDX::test {

/// The dictionary of an RGB image XObject with 8 bits a sample, and `filter` entries.
std::string ImageEntries(int width, int height, const std::string& filter);

/// A file that ImageMagick makes with these arguments, in a format such as "jpg".
std::string FileOfImageMagick(const std::string& arguments, const std::string& format);

struct CostlyPdfPage {
  const char* name;  ///< A test's name.
  const char* what;
  /// The file, of one page of 200 x 100 points: the costly part first, then red up to the middle.
  std::function<std::vector<std::uint8_t>()> make;
  /// What follows the costly part can be drawn without it.
  bool redDrawn = true;
};

/// Pages of a few kilobytes each: images of 16000 x 16000 pixels in twice deflated data and as
/// JPEGs and JPEG 2000 that claim more than they hold, and a million nested saves of the graphics
/// state.
const std::vector<CostlyPdfPage>& CostlyPdfPages();

}  // namespace VemraDX::test
