#pragma once

#include "vemra/layers/ImageContent.h"
#include "vemra/layers/TimedStillLayer.h"

namespace VemraDX {

/// A timed layer that shows an image over a background colour, fitted into the target.
class DXImageLayer final : public TimedStillLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXImageLayer";

  /// A null source raises invalid-argument.
  static std::shared_ptr<DXImageLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<DXImageSource> source,
      Color background);
  DXImageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
               std::shared_ptr<DXImageSource> source, Color background);

  /// The source's pixel size, which shrinks when a device cannot take the whole image.
  Size GetSize() const override { return image.Source()->PixelSize(); }
  std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) override;

 private:
  void DropDeviceObjects() override { image.Drop(); }
  void BuildDeviceObjects() override { image.CreateImageBitmap(*resources); }
  bool HasMainObject() const override { return image.HasBitmap(); }
  void DrawContent(ID2D1DeviceContext& context) override;

  ImageContent image;
};

}  // namespace VemraDX
