#pragma once

#include <array>

#include "vemra/core/ChangeTracker.h"
#include "vemra/core/IDXViewportOrder.h"
#include "vemra/layers/TextBox.h"
#include "vemra/platform/ui/DependencyObject.h"
#include "vemra/platform/ui/SolidColorBrush.h"

namespace VemraDX {

/// A block of text on a background box, driven by properties. It shows nothing until it is made
/// visible and given a brush.
///
/// The properties belong to the thread that made the layer; a change shows in the next pass. While
/// the font size cannot be used (not above 0, or too large to lay out), the layer draws nothing.
class DXTextLayer final : public DependencyObject, public IDXViewportOrderLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXTextLayer";

  using Brush = std::shared_ptr<SolidColorBrush>;
  using Family = std::shared_ptr<platform::FontFamily>;

  /// `baseSize` is the box in which the text wraps, and which is fitted into the target.
  static std::shared_ptr<DXTextLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit, Size baseSize);
  DXTextLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size baseSize);

  bool IsVisible() const { return GetValue(IsVisibleProperty()); }
  void IsVisible(bool value) { SetValue(IsVisibleProperty(), value); }

  /// Draws the background alone, also for an empty text: for a host that lays its editor on top.
  bool ShowOnlyTextPlaceholder() const { return GetValue(ShowOnlyTextPlaceholderProperty()); }
  void ShowOnlyTextPlaceholder(bool value) { SetValue(ShowOnlyTextPlaceholderProperty(), value); }

  std::wstring Text() const { return GetValue(TextProperty()); }
  void Text(std::wstring value) { SetValue(TextProperty(), std::move(value)); }
  double FontSize() const { return GetValue(FontSizeProperty()); }
  void FontSize(double value) { SetValue(FontSizeProperty(), value); }

  /// Null stands for the default family.
  Family FontFamily() const { return GetValue(FontFamilyProperty()); }
  void FontFamily(Family value) { SetValue(FontFamilyProperty(), std::move(value)); }

  /// A brush's colour is read when the brush is set, and not again.
  Brush Foreground() const { return GetValue(ForegroundProperty()); }
  void Foreground(Brush value) { SetValue(ForegroundProperty(), std::move(value)); }
  Brush Background() const { return GetValue(BackgroundProperty()); }
  void Background(Brush value) { SetValue(BackgroundProperty(), std::move(value)); }

  platform::TextAlignment TextAlignment() const { return GetValue(TextAlignmentProperty()); }
  void TextAlignment(platform::TextAlignment value) { SetValue(TextAlignmentProperty(), value); }

  /// With Center the background hugs the text; otherwise it spans the box's width.
  platform::VerticalAlignment VerticalAlignment() const {
    return GetValue(VerticalAlignmentProperty());
  }
  void VerticalAlignment(platform::VerticalAlignment value) {
    SetValue(VerticalAlignmentProperty(), value);
  }

  Thickness Padding() const { return GetValue(PaddingProperty()); }
  void Padding(Thickness value) { SetValue(PaddingProperty(), value); }
  double Opacity() const { return GetValue(OpacityProperty()); }
  void Opacity(double value) { SetValue(OpacityProperty(), value); }

  /// Where the box lies in the target, before zoom and pan. All zero while there is no target.
  Rect GetContentBounds() const { return ContentBoundsIn(*resources); }

  /// Whether a point of the target, before zoom and pan, lies on a line of the text as the last
  /// pass laid it out, visible or not. The padding does not count.
  bool HitTest(Point point) const;

  static void RegisterDependencyProperties();
  static const DependencyProperty<bool>& IsVisibleProperty();
  static const DependencyProperty<bool>& ShowOnlyTextPlaceholderProperty();
  static const DependencyProperty<std::wstring>& TextProperty();
  static const DependencyProperty<double>& FontSizeProperty();
  static const DependencyProperty<Family>& FontFamilyProperty();
  static const DependencyProperty<Brush>& ForegroundProperty();
  static const DependencyProperty<Brush>& BackgroundProperty();
  static const DependencyProperty<platform::TextAlignment>& TextAlignmentProperty();
  static const DependencyProperty<platform::VerticalAlignment>& VerticalAlignmentProperty();
  static const DependencyProperty<Thickness>& PaddingProperty();
  static const DependencyProperty<double>& OpacityProperty();

  /// The new layer has the same base size, and none of this one's property values.
  std::shared_ptr<IDXViewportOrderLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit) override;
  Size GetSize() const override { return baseSize; }

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 private:
  void OnIsVisibleChanged();
  void OnShowOnlyTextPlaceholderChanged();
  void OnTextChanged();
  void OnFontSizeChanged();
  void OnFontFamilyChanged();
  void OnForegroundChanged();
  void OnBackgroundChanged();
  void OnTextAlignmentChanged();
  void OnVerticalAlignmentChanged();
  void OnPaddingChanged();
  void OnOpacityChanged();

  /// These two take the lock.
  template <class T>
  void Cache(T& field, std::type_identity_t<T> value, ChangeTracker& tracker);
  void CacheColor(Color& field, const Brush& brush, ChangeTracker& tracker);

  /// All that follow are called with the lock held.
  std::array<ChangeTracker*, 6> Trackers();
  void RequestEverything();
  void DropWhatChanged();
  void BuildWhatIsMissing();
  void DrawContent(ID2D1DeviceContext& context) const;
  Matrix3x2F BoxToTarget() const;

  mutable CriticalSection lock;
  bool isCreated = false;
  const std::shared_ptr<IDXResources> resources;
  const Size baseSize;
  const std::wstring locale = GetPreferredLanguageTag();
  DXDrawParams drawParams;

  ChangeTracker visibilityTracker;
  ChangeTracker formatTracker;
  ChangeTracker textTracker;
  ChangeTracker foregroundTracker;
  ChangeTracker backgroundTracker;
  ChangeTracker opacityTracker;

  // The properties, for the drawing thread.
  TextStyle style;
  std::wstring text;
  Thickness padding;
  Color foreground;
  Color background;
  bool isVisible = false;
  bool showOnlyTextPlaceholder = false;
  float opacity = 1;

  // What Update built, and from what. A property may change again before Draw.
  TextStyle appliedStyle;
  Thickness appliedPadding;
  std::shared_ptr<IDWriteTextFormat> textFormat;
  std::shared_ptr<IDWriteTextLayout> textLayout;
  std::shared_ptr<ID2D1SolidColorBrush> foregroundBrush;
  std::shared_ptr<ID2D1SolidColorBrush> backgroundBrush;
};

}  // namespace VemraDX
