#pragma once

#include <memory>

#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX::platform {

class PdfPage;

struct PDF_RENDER_PARAMS {
  D2D1_COLOR_F backgroundColor{1, 1, 1, 1};
};

/// Draws PDF pages as vectors, for the contexts of one device. Any thread; pages are drawn one at a
/// time in the whole process.
class IPdfRendererNative {
 public:
  explicit IPdfRendererNative(std::shared_ptr<ID3D11Device> device) : device(std::move(device)) {}

  /// Between BeginDraw and EndDraw: draws the whole page from the origin to its Size, under the
  /// context's transform, without what was left out when the page was taken. Of damaged content,
  /// as much is drawn as can be. Raises once the device has been removed.
  void RenderPageToDeviceContext(const PdfPage& page, ID2D1DeviceContext& context,
                                 const PDF_RENDER_PARAMS& params) const;

 private:
  const std::shared_ptr<ID3D11Device> device;
};

std::shared_ptr<IPdfRendererNative> PdfCreateRenderer(std::shared_ptr<ID3D11Device> device);

}  // namespace VemraDX::platform
