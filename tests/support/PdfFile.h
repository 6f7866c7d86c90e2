#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemra/core/Platform.h"
#include "vemra/platform/pdf/PdfDocument.h"

namespace VemraDX::test {

/// A stream object, whose data is written as it stands.
struct PdfStream {
  /// Entries of its dictionary besides /Length, such as "/Filter /FlateDecode".
  std::string entries;
  std::string data;
};

struct PdfPageSource {
  /// Drawing operators. They may use the font /Font, the graphics state /Difference and the
  /// XObjects /X0, /X1 and so on.
  std::string content;
  /// Entries of the page's dictionary.
  std::string attributes = "/MediaBox [0 0 200 100]";
  /// Entries of the content stream's dictionary, for content that is already encoded.
  std::string contentEntries;
  std::vector<PdfStream> xObjects;
};

/// The bytes of a PDF file. `trailerEntries` are added to its trailer.
std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSource>& pages,
                                  const std::string& trailerEntries = "");

std::shared_ptr<PdfDocument> LoadPdf(std::vector<std::uint8_t> bytes);

/// `data` compressed as the filter /FlateDecode reads it.
std::string Deflate(const std::string& data);
/// `count` zero bytes, compressed so, without holding them all at once.
std::string DeflateZeros(std::uint64_t count);

}  // namespace VemraDX::test
