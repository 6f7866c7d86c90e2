#include <random>
#include <sstream>

#include "Comparison.h"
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

}  // namespace
}  // namespace VemraDX::bench
