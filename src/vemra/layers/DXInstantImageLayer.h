#pragma once

#include "vemra/core/DeviceObjectLayer.h"
#include "vemra/layers/ImageContent.h"

namespace VemraDX {

/// A part of an image over a background colour, fitted into the target and fixed at construction.
class DXInstantImageLayer final : public Object, public DeviceObjectLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInstantImageLayer";

  /// `sourceRect` is in the pixels of the upright image.
  static std::shared_ptr<DXInstantImageLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<DXImageSource> source,
      Color background, Rect sourceRect);
  DXInstantImageLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                      std::shared_ptr<DXImageSource> source, Color background, Rect sourceRect);

 private:
  void DropDeviceObjects() override { image.Drop(); }
  void BuildDeviceObjects() override { image.CreateImageBitmap(*resources); }
  bool HasMainObject() const override { return image.HasBitmap(); }
  void DrawContent(ID2D1DeviceContext& context) override;

  ImageContent image;
  const Rect sourceRect;
};

}  // namespace VemraDX
