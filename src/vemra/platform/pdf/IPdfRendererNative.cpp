#include "vemra/platform/pdf/IPdfRendererNative.h"

#include <algorithm>
#include <cmath>

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/graphics/detail/Canvas.h"
#include "vemra/platform/pdf/PdfDocument.h"
#include "vemra/platform/pdf/detail/Poppler.h"

namespace VemraDX::platform {
namespace {

// The renderer makes a picture of a tile at the drawing's scale; beyond this side it is cheaper
// to draw the tiles one by one.
constexpr double MaxTilePicturePixels = 4096;

// A page with tiles that are drawn through pictures of them is drawn, at a scale that would make
// a picture too large, from the copy that draws each tile on its own.
const detail::PdfPageDrawing& DrawingAt(const detail::NativePdfPage& page,
                                        const cairo_matrix_t& matrix) {
  const double scale = std::max(std::hypot(matrix.xx, matrix.yx), std::hypot(matrix.xy, matrix.yy));
  return page.pictureTileSide * scale > MaxTilePicturePixels ? page.tilesApart : page;
}

// Poppler gets a context of its own: damaged content can leave one in an error that sticks, and
// what was drawn up to there should still be shown.
void DrawContent(cairo_t* cairo, const PdfPage& page) {
  const Handle<cairo_t, cairo_destroy> own(cairo_create(cairo_get_group_target(cairo)));
  cairo_matrix_t matrix;
  cairo_get_matrix(cairo, &matrix);
  cairo_set_matrix(own.get(), &matrix);
  cairo_scale(own.get(), detail::DipsPerPoint, detail::DipsPerPoint);
  cairo_get_matrix(own.get(), &matrix);
  const detail::PdfPageDrawing& drawing = DrawingAt(page.Native(), matrix);
  if (cairo_status(own.get()) != CAIRO_STATUS_SUCCESS || drawing.contentLeftOut) return;
  const auto guard = detail::LockPoppler();
  poppler_page_render(drawing.handle.get(), own.get());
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
