#include <algorithm>
#include <random>
#include <sstream>

#include "Comparison.h"
#include "support/CostlyPdfPages.h"
#include "support/PdfFile.h"
#include "support/TestPanel.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;

std::string RandomShapes(int count) {
  std::mt19937 random(1);
  std::ostringstream content;
  const auto add = [&](int numbers, unsigned range, double scale, const char* operation) {
    for (int i = 0; i < numbers; ++i)
      content << static_cast<double>(random() % range) * scale << ' ';
    content << operation << '\n';
  };
  for (int i = 0; i < count; ++i) {
    add(3, 11, 0.1, "rg q 1 0 0 1");
    add(2, 960, 1, "cm 0 0 m");
    add(6, 40, 1, "c h B Q");
  }
  return content.str();
}

// A page on a full HD panel whose view never settles. A layer in that state asks for one pass after
// another, so the passes are made here, while the panel's own loop is parked.
class ZoomingPage {
 public:
  explicit ZoomingPage(int shapes)
      : layer(DXPdfPageLayer::CreateInstance(
            host.transit, LoadPdf(MakePdf({{RandomShapes(shapes), "/MediaBox [0 0 960 960]"}})),
            0)) {
    host.Load();
    layer->CreateDeviceResources();
    Pass();
  }

  void Pass() {
    zoom += 0.02F;
    ID2D1DeviceContext& context = host.transit->GetResources()->GetDeviceContext();
    if (!layer->Update({zoom, zoom, 960 * (1 - zoom), 540 * (1 - zoom), true})) {
      throw std::runtime_error("The page is not ready");
    }
    DrawScope drawing(context);
    context.Clear();
    layer->Draw();
    ThrowIfFailed(drawing.End(), "Cannot draw the page");
  }

 private:
  TestPanel host{{1920, 1080}};
  const std::shared_ptr<DXPdfPageLayer> layer;
  float zoom = 1;
};

Trial PdfZoom() {
  return [busy = std::make_shared<ZoomingPage>(20'000), blank = std::make_shared<ZoomingPage>(0)] {
    return Sample{Seconds([&] { busy->Pass(); }), Seconds([&] { blank->Pass(); })};
  };
}

const Comparison pdfZoom("pdf_zoom", 1.5, 101, PdfZoom);

// A page is looked into when it is taken. Taking and drawing one whose small file claims far more
// than it holds should cost about what a plain page costs.
double SecondsToTakeAndDraw(TestPanel& host, const std::vector<std::uint8_t>& file) {
  return Seconds([&] {
    const auto layer = DXPdfPageLayer::CreateInstance(host.transit, LoadPdf(file), 0);
    layer->CreateDeviceResources();
    if (!layer->Update({})) throw std::runtime_error("The page is not ready");
    ID2D1DeviceContext& context = host.transit->GetResources()->GetDeviceContext();
    DrawScope drawing(context);
    layer->Draw();
    ThrowIfFailed(drawing.End(), "Cannot draw the page");
  });
}

// Against `plain`, a page of the same size that only fills red up to the middle.
std::function<Trial()> CostlyPage(const std::string& name,
                                  std::string plain = "1 0 0 rg 0 0 100 100 re f") {
  return [name, plain] {
    auto host = std::make_shared<TestPanel>();
    host->Load();
    const auto& pages = CostlyPdfPages();
    const auto page = std::ranges::find(pages, name, &CostlyPdfPage::name);
    if (page == pages.end()) throw std::runtime_error("No costly page " + name);
    return [host, costly = page->make(), plain = MakePdf({{plain}})] {
      return Sample{SecondsToTakeAndDraw(*host, costly), SecondsToTakeAndDraw(*host, plain)};
    };
  };
}

const Comparison costlyImage("pdf_costly_page/image", 4, 21, CostlyPage("Image"));
const Comparison costlyJpeg("pdf_costly_page/jpeg", 4, 21, CostlyPage("Jpeg"));
const Comparison costlyProgressive("pdf_costly_page/progressive", 4, 21,
                                   CostlyPage("ProgressiveJpeg"));
const Comparison costlyJpeg2000("pdf_costly_page/jpeg2000", 4, 21, CostlyPage("Jpeg2000"));
const Comparison costlyTenfold("pdf_costly_page/tenfold", 4, 21, CostlyPage("TenfoldImage"));
const Comparison costlyInline("pdf_costly_page/inline", 4, 21, CostlyPage("InlineImage"));
const Comparison costlyNesting("pdf_costly_page/nesting", 4, 21, CostlyPage("NestedSaves"));
const Comparison costlyForm("pdf_costly_page/form", 4, 21, CostlyPage("FormOfNestedSaves"));
// Forms that draw each other without end spend the allowance of operators that any page has, so
// they are timed against a page of that many operators.
std::string MillionOperators() {
  std::string content;
  for (int i = 0; i < 500'000; ++i) content += "0 0 1 1 re n\n";
  return content;
}

const Comparison costlyForms("pdf_costly_forms", 2, 21,
                             CostlyPage("FormsThatDrawTheNextNineTimes", MillionOperators()));

// Taking a page walks its content once: the cost grows with the content, and no faster.
Trial TakePage() {
  const auto page = [](int shapes) {
    return LoadPdf(MakePdf({{RandomShapes(shapes), "/MediaBox [0 0 960 960]"}}));
  };
  return [busy = page(20'000), light = page(2'000)] {
    return Sample{Seconds([&] { (void)busy->GetPage(0); }),
                  Seconds([&] { (void)light->GetPage(0); })};
  };
}

const Comparison takePage("pdf_take_page", 15, 21, TakePage);

}  // namespace
}  // namespace VemraDX::bench
