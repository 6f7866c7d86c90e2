#include "demo/Document.h"

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "vemra/platform/base/StorageFile.h"

namespace demo {
namespace {

// What the page draws, in points from the bottom left. "re f" fills a rectangle, "m l S" strokes a
// line, "c" adds a curve, and BT ... ET writes text in the font that "Tf" chooses.
std::string PageContent() {
  std::ostringstream page;
  page << "1 1 1 rg 0 0 960 540 re f\n"
       << "0.11 0.16 0.29 rg 0 460 960 80 re f\n"
       << "BT /Sans 34 Tf 1 1 1 rg 48 486 Td (A page written by hand) Tj ET\n"
       << "BT /Sans 17 Tf 0.2 0.2 0.25 rg 48 400 Td 28 TL\n"
       << "(This PDF file is a few hundred bytes of text:) Tj T*\n"
       << "(rectangles, lines, curves and words.) Tj T*\n"
       << "(The panel draws it with vectors, so it stays) Tj T*\n"
       << "(sharp at every zoom.) Tj ET\n"
       << "BT /Sans 14 Tf 0.45 0.45 0.5 rg 560 412 Td (Sales per quarter) Tj ET\n";
  // A bar chart on the right.
  page << "0.3 0.3 0.35 RG 2 w 540 90 m 540 400 l S 540 90 m 900 90 l S\n";
  const double heights[] = {120, 170, 150, 260};
  const char* const colours[] = {"0.25 0.55 0.85", "0.25 0.55 0.85", "0.25 0.55 0.85",
                                 "0.95 0.55 0.15"};
  for (int bar = 0; bar < 4; ++bar) {
    const int left = 565 + bar * 85;
    page << colours[bar] << " rg " << left << " 92 60 " << heights[bar] << " re f\n"
         << "BT /Sans 16 Tf 0.3 0.3 0.35 rg " << left + 14 << " 66 Td (Q" << bar + 1 << ") Tj ET\n";
  }
  // A green disc of four curves, under the text.
  page << "0.2 0.7 0.4 rg 208 170 m 208 211 175 244 134 244 c 93 244 60 211 60 170 c "
       << "60 129 93 96 134 96 c 175 96 208 129 208 170 c f\n"
       << "BT /Sans 16 Tf 0.3 0.3 0.35 rg 236 164 Td (A disc of four curves) Tj ET\n";
  return page.str();
}

std::vector<std::string> Objects() {
  const std::string content = PageContent();
  return {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 960 540] /Contents 4 0 R "
      "/Resources << /Font << /Sans 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
}

}  // namespace

// The file is its objects, then a table of where each begins, which readers look up from the end.
void WriteDocument(const std::filesystem::path& path) {
  std::ostringstream file("%PDF-1.4\n", std::ios::ate);
  std::ostringstream table;
  int number = 1;
  for (const std::string& object : Objects()) {
    table << std::setfill('0') << std::setw(10) << file.tellp() << " 00000 n \n";
    file << number++ << " 0 obj\n" << object << "\nendobj\n";
  }
  const auto tableStart = file.tellp();
  file << "xref\n0 " << number << "\n0000000000 65535 f \n"
       << table.str() << "trailer\n<< /Root 1 0 R /Size " << number << " >>\nstartxref\n"
       << tableStart << "\n%%EOF\n";
  const std::string text = file.str();
  VemraDX::platform::OpenFileStream(path, VemraDX::platform::FileAccessMode::Create)
      ->Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace demo
