#pragma once

#include "vemra/core/DXSourceResources.h"
#include "vemra/layers/DXOutlineTextLayout.h"
#include "vemra/platform/ui/SurfaceImageSource.h"

namespace VemraDX {

/// An image of a layout's outlined text. Render draws it, on a device of the source's own; the host
/// then shows its Pixels. One thread at a time, together with the layout.
class DXOutlineTextSource final : public SurfaceImageSource {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXOutlineTextSource";

  /// `size` is in DIPs of `scale` pixels each, and is rounded up to whole pixels. A null layout and
  /// a side that is negative or not finite raise invalid-argument.
  static std::shared_ptr<DXOutlineTextSource> CreateInstance(
      std::shared_ptr<DXOutlineTextLayout> layout, Size size, float scale, bool isOpaque);
  DXOutlineTextSource(Key, std::shared_ptr<DXOutlineTextLayout> layout, Size size, float scale,
                      bool isOpaque);

  /// The image keeps its pixels, and the next render makes a new device.
  void ReleaseDevice();
  /// Renders again when the device has been lost.
  void ValidateDevice();
  void TrimDevice();

  /// Draws the whole image anew. A lost device is replaced a few times, and then its loss is
  /// raised. After a failure the image shows what was drawn until then, and can be rendered again.
  void Render();

 private:
  void AttachDevice();
  [[nodiscard]] HRESULT RenderOnce();
  [[nodiscard]] HRESULT BeginSurfaceDraw();
  [[nodiscard]] HRESULT DrawUpdate();
  [[nodiscard]] HRESULT EndSurfaceDraw();

  const std::shared_ptr<DXOutlineTextLayout> layout;
  DXSourceResources sourceResources;
  const float width;
  const float height;
  const float scale;
  bool deviceAttached = false;
};

}  // namespace VemraDX
