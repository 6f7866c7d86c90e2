// Any bytes as a PDF file: opened, and its first pages read.

#include <algorithm>

#include "FuzzSupport.h"

using namespace VemraDX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Expect([&] {
    const auto document = PdfDocument::LoadFromStreamAsync(fuzz::StreamOf({data, size}))->Get();
    for (std::uint32_t page = 0; page < std::min(document->PageCount(), 3U); ++page) {
      fuzz::Expect([&] { (void)document->GetPage(page)->Size(); });
    }
  });
  return 0;
}
