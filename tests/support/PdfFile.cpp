#include "support/PdfFile.h"

#include <iomanip>
#include <sstream>

namespace VemraDX::test {
namespace {

constexpr const char* Resources =
    "/Resources << /Font << /Font << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
    "/ExtGState << /Difference << /BM /Difference >> >> >>";

// The catalogue, the page tree, and then each page followed by its content. They count from 1.
std::vector<std::string> ObjectsOf(const std::vector<PdfPageSource>& pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const auto& [content, attributes] : pages) {
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " +
                      std::to_string(objects.size() + 2) + " 0 R " + Resources + attributes +
                      " >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  return objects;
}

}  // namespace

std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSource>& pages,
                                  const std::string& trailerEntries) {
  std::ostringstream file("%PDF-1.4\n", std::ios::ate);
  std::ostringstream table("0000000000 65535 f \n", std::ios::ate);
  int number = 1;
  for (const std::string& object : ObjectsOf(pages)) {
    table << std::setfill('0') << std::setw(10) << file.tellp() << " 00000 n \n";
    file << number++ << " 0 obj\n" << object << "\nendobj\n";
  }
  const auto tableStart = file.tellp();
  file << "xref\n0 " << number << "\n"
       << table.str() << "trailer\n<< /Root 1 0 R /Size " << number << " " << trailerEntries
       << " >>\nstartxref\n"
       << tableStart << "\n%%EOF\n";
  const std::string text = file.str();
  return {text.begin(), text.end()};
}

std::shared_ptr<PdfDocument> LoadPdf(std::vector<std::uint8_t> bytes) {
  const auto stream = std::make_shared<InMemoryRandomAccessStream>(std::move(bytes));
  return PdfDocument::LoadFromStreamAsync(stream)->Get();
}

}  // namespace VemraDX::test
