#pragma once

#include "vemra/core/PlayTimer.h"
#include "vemra/layers/TimedStillLayer.h"
#include "vemra/platform/pdf/PdfDocument.h"

namespace VemraDX {

/// A timed layer that shows one page of a PDF document, fitted into the target.
///
/// Rendering a page is slow, so a moving view stretches cached bitmaps, and the page is rendered
/// sharp again once the view has been still for a moment. A failed rendering makes the layer not
/// ready and is tried again in the next pass. Only a panel can show it: on any other holder it
/// never becomes ready.
class DXPdfPageLayer final : public TimedStillLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXPdfPageLayer";

  /// Pages count from 0. Raises as PdfDocument::GetPage does, and invalid-argument for null.
  static std::shared_ptr<DXPdfPageLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<PdfDocument> document,
      std::uint32_t pageIndex);
  DXPdfPageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                 std::shared_ptr<PdfDocument> document, std::uint32_t pageIndex);

  Size GetSize() const override { return page->Size(); }
  std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) override;

  /// The bitmaps have the target's size, so none of them outlasts a resize.
  void EnsureDeviceResources() override { CreateDeviceResources(); }

 private:
  void DropDeviceObjects() override;
  void BuildDeviceObjects() override {}
  bool HasMainObject() const override { return true; }
  bool NeedsRedraw() const override { return isDirty || isZooming; }
  bool PrepareContent() override;
  void DrawContent(ID2D1DeviceContext& context) override;

  void FollowView();
  bool ShowsDetailAlone() const { return !isZooming && drawParams.scaleX != 1; }
  /// The page as it lies in the target under `view`. Null after a failure.
  std::shared_ptr<ID2D1Bitmap> RenderPage(const Matrix3x2F& view) const;

  const std::shared_ptr<PdfDocument> document;
  const std::uint32_t pageIndex;
  const std::shared_ptr<PdfPage> page;
  std::shared_ptr<ID2D1Bitmap> baseBitmap;  ///< Without zoom and pan.
  DXDrawParams detailParams;
  std::shared_ptr<ID2D1Bitmap> detailBitmap;  ///< Under `detailParams`.
  DXDrawParams previousParams;
  bool isZooming = false;
  const std::shared_ptr<PlayTimer> settleTimer = PlayTimer::CreateInstance();
};

}  // namespace VemraDX
