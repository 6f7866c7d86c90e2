#include "vemra/platform/pdf/IPdfRendererNative.h"

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/graphics/detail/Canvas.h"
#include "vemra/platform/pdf/PdfDocument.h"
#include "vemra/platform/pdf/detail/Poppler.h"

namespace VemraDX::platform {
namespace {

// Poppler gets a context of its own: damaged content can leave one in an error that sticks, and
// what was drawn up to there should still be shown.
void DrawContent(cairo_t* cairo, const PdfPage& page) {
  const Handle<cairo_t, cairo_destroy> own(cairo_create(cairo_get_group_target(cairo)));
  cairo_matrix_t matrix;
  cairo_get_matrix(cairo, &matrix);
  cairo_set_matrix(own.get(), &matrix);
  cairo_scale(own.get(), detail::DipsPerPoint, detail::DipsPerPoint);
  if (cairo_status(own.get()) != CAIRO_STATUS_SUCCESS || page.Native().contentLeftOut) return;
  const auto guard = detail::LockPoppler();
  poppler_page_render(page.Native().handle.get(), own.get());
}

// The paper, which is Cairo's source, goes under the finished content: a page's blend modes must
// not see it.
void DrawPage(cairo_t* cairo, const PdfPage& page) {
  cairo_rectangle(cairo, 0, 0, page.Size().Width, page.Size().Height);
  cairo_clip(cairo);
  cairo_push_group(cairo);
  DrawContent(cairo, page);
  cairo_set_operator(cairo, CAIRO_OPERATOR_DEST_OVER);
  cairo_paint(cairo);
  cairo_pop_group_to_source(cairo);
  cairo_paint(cairo);
  if (cairo_status(cairo) == CAIRO_STATUS_NO_MEMORY) {
    throw Exception(E_OUTOFMEMORY, "There is not enough memory to draw the PDF page");
  }
}

}  // namespace

void IPdfRendererNative::RenderPageToDeviceContext(const PdfPage& page, ID2D1DeviceContext& context,
                                                   const PDF_RENDER_PARAMS& params) const {
  ThrowIfFaultInjected(Call::RenderPdfPage);
  ThrowIfFailed(device->GetDeviceRemovedReason(), "Cannot draw the PDF page");
  if (detail::Canvas* canvas = context.GetCanvas()) {
    canvas->PaintNow({0, 0, page.Size().Width, page.Size().Height},
                     ID2D1SolidColorBrush(params.backgroundColor),
                     [&](cairo_t* cairo) { DrawPage(cairo, page); });
  }
}

std::shared_ptr<IPdfRendererNative> PdfCreateRenderer(std::shared_ptr<ID3D11Device> device) {
  ThrowIfFaultInjected(Call::CreatePdfRenderer);
  return std::make_shared<IPdfRendererNative>(NotNull(std::move(device), "device"));
}

}  // namespace VemraDX::platform
