#pragma once

#include <string>
#include <vector>

#include "vemra/core/Platform.h"
#include "vemra/platform/pdf/PdfDocument.h"

namespace VemraDX::test {

struct PdfPageSource {
  /// Drawing operators. They may use the font /Font and the graphics state /Difference.
  std::string content;
  /// Entries of the page's dictionary.
  std::string attributes = "/MediaBox [0 0 200 100]";
};

/// The bytes of a PDF file. `trailerEntries` are added to its trailer.
std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSource>& pages,
                                  const std::string& trailerEntries = "");

std::shared_ptr<PdfDocument> LoadPdf(std::vector<std::uint8_t> bytes);

}  // namespace VemraDX::test
