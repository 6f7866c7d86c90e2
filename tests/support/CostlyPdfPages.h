#pragma once

#include <string>
#include <vector>

#include "support/PdfFile.h"

// Pages whose files are small but claim to cost far more to draw.
namespace VemraDX::test {

/// The dictionary of an RGB image XObject with 8 bits a sample, and `filter` entries.
std::string ImageEntries(int width, int height, const std::string& filter);

/// A JPEG file that ImageMagick makes with these arguments.
std::string JpegOfImageMagick(const std::string& arguments);

struct CostlyPdfPage {
  const char* what;
  /// 200 x 100 points. The costly part comes first, then red up to the middle.
  PdfPageSource source;
  /// What follows the costly part can be drawn without it.
  bool redDrawn = true;
};

/// Pages of a few kilobytes each: images of 16000 x 16000 pixels in a twice deflated stream and
/// as JPEGs that claim more than they hold, and a million nested saves of the graphics state.
std::vector<CostlyPdfPage> CostlyPdfPages();

}  // namespace VemraDX::test
