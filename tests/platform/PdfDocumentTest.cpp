/*
 * Builds small PDF files in memory and loads them through PdfDocument to check page sizes, the
 * error code of each kind of bad file, and a page tree that promises more than it holds. A
 * document is loaded first and its pages are fetched by index afterwards, so a failure can come
 * from either step.
 */
#include "vemra/platform/pdf/PdfDocument.h"

#include <algorithm>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/PdfFile.h"

namespace VemraDX::test {
namespace {

TEST(PdfDocument, GivesPagesTheirCroppedAndRotatedSizeInDips) {
  // One point is 4/3 DIP, so 72 x 144 becomes 96 x 192. The crop box leaves 72 x 36 points, or 96
  // x 48, which the quarter turn swaps to 48 x 96.
  auto document =
      LoadPdf(MakePdf({{"", "/MediaBox [0 0 72 144]"},
                       {"", "/MediaBox [0 0 500 500] /CropBox [9 9 81 45] /Rotate 90"}}));
  EXPECT_EQ(document->PageCount(), 2U);
  EXPECT_EQ(document->GetPage(0)->Size(), (Size{96, 192}));
  EXPECT_EQ(document->GetPage(1)->Size(), (Size{48, 96}));
  EXPECT_RAISES(E_BOUNDS, document->GetPage(2));
  EXPECT_RAISES(E_BOUNDS, document->GetPage(UINT32_MAX));
}

TEST(PdfDocument, SaysWhyAFileCannotBeOpenedAndPrintsNothing) {
  const auto good = MakePdf({{}});
  const std::string hash = "<" + std::string(64, '7') + ">";
  const auto locked =
      MakePdf({{}}, "/ID [<01> <01>] /Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O " + hash +
                        " /U " + hash + " >>");
  const auto unreadable = std::make_shared<FailingStream>(good);
  unreadable->firstFailingRead = 0;

  ::testing::internal::CaptureStderr();
  EXPECT_RAISES(E_BAD_FORMAT, LoadPdf({}));
  EXPECT_RAISES(E_BAD_FORMAT, LoadPdf(std::vector<std::uint8_t>(5000, 0xAB)));
  EXPECT_RAISES(E_BAD_FORMAT, LoadPdf({good.begin(), good.begin() + 40}));
  EXPECT_RAISES(E_WRONG_PASSWORD, LoadPdf(locked));
  EXPECT_RAISES(FailingStream::ReadError, PdfDocument::LoadFromStreamAsync(unreadable)->Get());
  // Raised by the call itself: there is no Get here to bring it out.
  EXPECT_RAISES(E_INVALIDARG, PdfDocument::LoadFromStreamAsync(nullptr));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(PdfDocument, RaisesForAPageThatIsCountedButMissing) {
  auto bytes = MakePdf({{}});
  // Overwrites the digit after the key in place, so the file keeps its length and its byte offsets
  // stay right.
  const std::string count = "/Count ";
  *std::ranges::search(bytes, count).end() = '2';
  const auto document = LoadPdf(bytes);
  EXPECT_RAISES(S_OK, document->GetPage(0));
  // Index 1 is within the count, so this is a broken file and not E_BOUNDS.
  EXPECT_RAISES(E_BAD_FORMAT, document->GetPage(1));
}

}  // namespace
}  // namespace VemraDX::test
