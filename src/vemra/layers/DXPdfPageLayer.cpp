/*
 * Shows a PDF page from up to two bitmaps: one of the page without zoom or pan, and one rendered
 * under a particular view. PrepareContent first lets FollowView decide whether the view is moving,
 * then renders the bitmap it needs if that is missing. DrawContent relies on the same test to
 * choose what to draw, so the two have to stay in step.
 */
#include "vemra/layers/DXPdfPageLayer.h"

namespace VemraDX {
namespace {

// The view counts as still once it has not changed for longer than this.
constexpr double SettleSeconds = 0.1;

void DrawUnder(ID2D1DeviceContext& context, const Matrix3x2F& transform,
               const ID2D1Bitmap& bitmap) {
  context.SetTransform(transform);
  context.DrawBitmap(bitmap);
}

}  // namespace

std::shared_ptr<DXPdfPageLayer> DXPdfPageLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<PdfDocument> document,
    std::uint32_t pageIndex) {
  return Create<DXPdfPageLayer>(transit, std::move(document), pageIndex);
}

// `this->document` is the member; the parameter of the same name has been moved from by then.
// `page` has to stay declared after `document`.
DXPdfPageLayer::DXPdfPageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                               std::shared_ptr<PdfDocument> document, std::uint32_t pageIndex)
    : TimedStillLayer(transit),
      document(NotNull(std::move(document), "PDF document")),
      pageIndex(pageIndex),
      page(this->document->GetPage(pageIndex)) {}

std::shared_ptr<IDXViewportOrderLayer> DXPdfPageLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit) {
  return CreateInstance(transit, document, pageIndex);
}

void DXPdfPageLayer::DropDeviceObjects() {
  baseBitmap.reset();
  detailBitmap.reset();
}

bool DXPdfPageLayer::PrepareContent() {
  FollowView();
  if (!ShowsDetailAlone()) {
    if (!baseBitmap) baseBitmap = RenderPage(Matrix3x2F::Identity());
    return baseBitmap != nullptr;
  }
  if (!detailBitmap) {
    detailBitmap = RenderPage(drawParams.Matrix());
    detailParams = drawParams;
  }
  return detailBitmap != nullptr;
}

void DXPdfPageLayer::FollowView() {
  // Each change restarts the wait: with one every 0.05 seconds the timer never passes 0.1, and no
  // sharp rendering is started.
  if (AreDifferent(std::exchange(previousParams, drawParams), drawParams)) {
    isZooming = true;
    settleTimer->Reset(0);
  }
  if (isZooming && settleTimer->Time() > SettleSeconds) {
    isZooming = false;
    detailBitmap.reset();
    // Should this pass not get as far as drawing, nothing else would ask for another.
    isDirty = true;
  }
}

// A failure of any step ends as null, which PrepareContent reports as not ready.
std::shared_ptr<ID2D1Bitmap> DXPdfPageLayer::RenderPage(const Matrix3x2F& view) const try {
  const auto pdfResources = std::dynamic_pointer_cast<IDXPdfResources>(resources);
  std::shared_ptr<IPdfRendererNative> renderer;
  if (!pdfResources || Failed(Handled(pdfResources->GetPdfRenderer(renderer)))) return nullptr;

  const Rect whole{0, 0, GetSize().Width, GetSize().Height};
  const auto target = resources->GetDeviceContext().CreateCompatibleRenderTarget();
  DrawScope drawing(*target);
  // The page is fitted into the target first, and the view then acts on the result.
  target->SetTransform(ViewportToTarget(whole, resources->GetWidth(), resources->GetHeight()) *
                       view);
  renderer->RenderPageToDeviceContext(*page, *target, {.backgroundColor = {1, 1, 1, 1}});
  return Failed(Handled(drawing.End())) ? nullptr : target->GetBitmap();
} catch (const std::exception&) {
  return nullptr;
}

void DXPdfPageLayer::DrawContent(ID2D1DeviceContext& context) {
  if (ShowsDetailAlone()) {
    if (detailBitmap) DrawUnder(context, Matrix3x2F::Identity(), *detailBitmap);
    return;
  }
  if (!baseBitmap) return;
  DrawUnder(context, drawParams.Matrix(), *baseBitmap);
  // While the view moves, what was sharp stays sharp.
  if (detailBitmap && detailParams.scaleY > 1 && drawParams.scaleY > 1) {
    // Undoes the view that the bitmap was rendered under, then applies the current one: from scale
    // 2 to scale 3 it is stretched by 1.5. The base bitmap beneath shows wherever this one does
    // not reach.
    if (const auto toBase = detailParams.Matrix().Inverted()) {
      DrawUnder(context, *toBase * drawParams.Matrix(), *detailBitmap);
    }
  }
}

}  // namespace VemraDX
