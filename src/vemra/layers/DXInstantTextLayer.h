#pragma once

#include "vemra/core/DeviceObjectLayer.h"
#include "vemra/layers/TextBox.h"

namespace VemraDX {

/// A block of text on a background box. Only the text can change after construction.
///
/// A font size that cannot be used raises invalid-argument when the holder creates the layer's
/// device objects. The layer then draws nothing, without holding back the holder's other layers.
class DXInstantTextLayer final : public Object, public DeviceObjectLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInstantTextLayer";

  /// The text wraps in a box from the origin to `size`, less the padding. `viewport`, in the same
  /// coordinates, is what is fitted into the target. Neither of them clips.
  static std::shared_ptr<DXInstantTextLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, std::wstring text, std::wstring fontFamily,
      Size size, double fontSize, Thickness padding, Rect viewport, Color foreground,
      TextAlignment textAlignment, VerticalAlignment verticalAlignment, Color background);
  DXInstantTextLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, std::wstring text,
                     TextStyle style, Size size, Thickness padding, Rect viewport, Color foreground,
                     Color background);

  /// Any thread.
  std::wstring Text() const;
  void Text(std::wstring value);

  bool IsDirty(double seconds) override;

 private:
  void DropDeviceObjects() override;
  void BuildDeviceObjects() override { CreateTextResources(); }
  /// Without a format there is nothing to lay out, and so nothing to draw; that keeps no pass back.
  bool HasMainObject() const override { return true; }
  bool PrepareContent() override;
  void DrawContent(ID2D1DeviceContext& context) override;

  void CreateTextResources();

  const Size size;
  const std::wstring locale = GetPreferredLanguageTag();
  const TextStyle style;
  std::wstring layoutText;  ///< What `textLayout`, or its absence, stands for.
  std::wstring text;
  const Thickness padding;
  const Color foreground;
  const Color background;
  const Rect viewport;
  std::shared_ptr<IDWriteTextFormat> textFormat;
  std::shared_ptr<IDWriteTextLayout> textLayout;
  std::shared_ptr<ID2D1SolidColorBrush> foregroundBrush;
  std::shared_ptr<ID2D1SolidColorBrush> backgroundBrush;
};

}  // namespace VemraDX
