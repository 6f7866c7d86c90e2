#pragma once

#include "vemra/layers/DXOutlineTextRenderer.h"
#include "vemra/layers/TextBox.h"

namespace VemraDX {

/// A block of outlined text. Measure it, then show it through a DXOutlineTextSource of the size
/// that was measured, or of any other. One thread at a time, together with its sources.
class DXOutlineTextLayout final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXOutlineTextLayout";

  static std::shared_ptr<DXOutlineTextLayout> CreateInstance();
  explicit DXOutlineTextLayout(Key);

  /// Frees the cached format. It is made again when it is needed.
  void ReleaseTextFormat() { textFormat.reset(); }

  /// Black within white at first. A change shows at the next render.
  void SetFillColor(Color color);
  void SetOutlineColor(Color color);

  /// Sets the text and its style, and gives the whole DIPs that it needs with its padding. Stretch
  /// enlarges that to the available size, where this is finite.
  ///
  /// A null family, a font size that is not positive, a padding that is not finite and a result
  /// below 0 or not finite raise invalid-argument.
  /// After a failure the earlier text and padding remain.
  Size Measure(HorizontalAlignment horizontalAlignment, VerticalAlignment verticalAlignment,
               TextAlignment textAlignment, Size availableSize, Thickness padding, double fontSize,
               TextWrapping textWrapping, const std::shared_ptr<FontFamily>& fontFamily,
               FontWeight fontWeight, std::wstring text);

  /// For the source.
  std::shared_ptr<DXFactories> GetFactories() const { return factories; }
  /// For the source: draws into a box of this size, or nothing before the first Measure.
  void Draw(ID2D1DeviceContext& context, float width, float height);

 private:
  struct FormatKey {
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    TextAlignment textAlignment = TextAlignment::Left;
    std::wstring fontFamily;
    double fontSize = 0;
    FontWeight fontWeight = FontWeights::Normal;
    TextWrapping textWrapping = TextWrapping::NoWrap;
    bool operator==(const FormatKey&) const = default;
  };

  void EnsureTextFormat(const FormatKey& wanted);

  const std::wstring locale;
  const std::shared_ptr<DXFactories> factories = std::make_shared<DXFactories>(false);
  std::shared_ptr<IDWriteTextFormat> textFormat;
  DXOutlineTextRenderer renderer;
  FormatKey key;
  Thickness padding;
  std::wstring text;
  bool measurePending = true;
};

}  // namespace VemraDX
