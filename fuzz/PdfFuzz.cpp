// Any bytes as a PDF file: opened, and its first pages drawn as the page layer draws them, fitted
// into a small target and zoomed in.

#include <algorithm>
#include <array>

#include "FuzzSupport.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/pdf/IPdfRendererNative.h"

using namespace VemraDX;
using namespace VemraDX::platform;

namespace {

constexpr float TargetWidth = 200;
constexpr float TargetHeight = 100;

struct Drawing {
  Drawing() {
    const std::array levels{D3D_FEATURE_LEVEL_11_0};
    // WARP renders in software, so no graphics hardware is needed.
    renderer = PdfCreateRenderer(D3D11CreateDevice(D3D_DRIVER_TYPE_WARP, levels));
    const auto bitmap = IWICImagingFactory().CreateBitmap(
        {static_cast<std::uint32_t>(TargetWidth), static_cast<std::uint32_t>(TargetHeight)});
    target =
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED)->CreateWicBitmapRenderTarget(*bitmap);
  }

  void Draw(const PdfPage& page, float zoom) const {
    const Size size = page.Size();
    // The smaller ratio makes the whole page fit: a page of 400 by 400 gives min(0.5, 0.25) =
    // 0.25.
    const float fit = std::min(TargetWidth / size.Width, TargetHeight / size.Height);
    DrawScope drawing(*target);
    target->Clear();
    // Zooms about the target's centre. At zoom 8 the horizontal shift is 100 * (1 - 8) = -700, so
    // x = 100 lands on 800 - 700 = 100; at zoom 1 there is no shift.
    target->SetTransform(
        Matrix3x2F::Scale(fit * zoom, fit * zoom) *
        Matrix3x2F::Translation(TargetWidth / 2 * (1 - zoom), TargetHeight / 2 * (1 - zoom)));
    renderer->RenderPageToDeviceContext(page, *target, {});
    (void)drawing.End();
  }

  std::shared_ptr<IPdfRendererNative> renderer;
  std::shared_ptr<ID2D1RenderTarget> target;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first call and reused, so an input does not pay for a new device.
  static const Drawing drawing;
  fuzz::Expect([&] {
    const auto document = PdfDocument::LoadFromStreamAsync(fuzz::StreamOf({data, size}))->Get();
    for (std::uint32_t index = 0; index < std::min(document->PageCount(), 3U); ++index) {
      // Has its own Expect, so a page that is refused does not keep the following ones from being
      // drawn.
      fuzz::Expect([&] {
        const auto page = document->GetPage(index);
        for (const float zoom : {1.0F, 8.0F}) drawing.Draw(*page, zoom);
      });
    }
  });
  return 0;
}
