// The host's side of the layer: its properties and what they leave for the next pass.
// DXTextLayerDrawing.cpp has the rest.

#include "vemra/layers/DXTextLayer.h"

namespace VemraDX {
namespace {

// Serves both as the property's default and as the size in the style that the constructor caches,
// so the two agree before the host sets anything. The family below does the same.
constexpr double DefaultFontSize = 40;
constexpr const wchar_t* DefaultFontFamily = L"Segoe UI";

}  // namespace

std::shared_ptr<DXTextLayer> DXTextLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, Size baseSize) {
  return std::make_shared<DXTextLayer>(Key{}, transit, baseSize);
}

DXTextLayer::DXTextLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size baseSize)
    : resources(ResourcesOf(transit)),
      baseSize(ValidExtent(baseSize, "A text layer's base size")),
      style{DefaultFontFamily, DefaultFontSize} {}

// Only the base size is handed on, so the new layer starts with the default properties.
std::shared_ptr<IDXViewportOrderLayer> DXTextLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit) {
  return CreateInstance(transit, baseSize);
}

// Each call is made for its side effect: an accessor registers its property when it first runs. A
// new property needs a line here too, or it stays unregistered until something first uses it.
void DXTextLayer::RegisterDependencyProperties() {
  IsVisibleProperty();
  ShowOnlyTextPlaceholderProperty();
  TextProperty();
  FontSizeProperty();
  FontFamilyProperty();
  ForegroundProperty();
  BackgroundProperty();
  TextAlignmentProperty();
  VerticalAlignmentProperty();
  PaddingProperty();
  OpacityProperty();
}

// The static is initialised once, at the first call, even when several threads arrive together, so
// the property is registered a single time. The other accessors work the same way. The default is
// false, so the host has to turn visibility on.
const DependencyProperty<bool>& DXTextLayer::IsVisibleProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXTextLayer>(
      L"IsVisible", false, &DXTextLayer::OnIsVisibleChanged);
  return property;
}

const DependencyProperty<bool>& DXTextLayer::ShowOnlyTextPlaceholderProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXTextLayer>(
      L"ShowOnlyTextPlaceholder", false, &DXTextLayer::OnShowOnlyTextPlaceholderChanged);
  return property;
}

const DependencyProperty<std::wstring>& DXTextLayer::TextProperty() {
  static const auto& property = DependencyProperty<std::wstring>::Register<DXTextLayer>(
      L"Text", L"", &DXTextLayer::OnTextChanged);
  return property;
}

const DependencyProperty<double>& DXTextLayer::FontSizeProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXTextLayer>(
      L"FontSize", DefaultFontSize, &DXTextLayer::OnFontSizeChanged);
  return property;
}

// The default family is made once, at registration, and is the same object for each layer that
// sets none.
const DependencyProperty<DXTextLayer::Family>& DXTextLayer::FontFamilyProperty() {
  static const auto& property = DependencyProperty<Family>::Register<DXTextLayer>(
      L"FontFamily", std::make_shared<platform::FontFamily>(DefaultFontFamily),
      &DXTextLayer::OnFontFamilyChanged);
  return property;
}

// The default is no brush, which CacheColor turns into an empty colour.
const DependencyProperty<DXTextLayer::Brush>& DXTextLayer::ForegroundProperty() {
  static const auto& property = DependencyProperty<Brush>::Register<DXTextLayer>(
      L"Foreground", nullptr, &DXTextLayer::OnForegroundChanged);
  return property;
}

const DependencyProperty<DXTextLayer::Brush>& DXTextLayer::BackgroundProperty() {
  static const auto& property = DependencyProperty<Brush>::Register<DXTextLayer>(
      L"Background", nullptr, &DXTextLayer::OnBackgroundChanged);
  return property;
}

// Inside the member function this name finds the layer's own getter, so the type has to be written
// with `platform::`. The same holds for VerticalAlignment and FontFamily.
const DependencyProperty<TextAlignment>& DXTextLayer::TextAlignmentProperty() {
  static const auto& property = DependencyProperty<platform::TextAlignment>::Register<DXTextLayer>(
      L"TextAlignment", platform::TextAlignment::Left, &DXTextLayer::OnTextAlignmentChanged);
  return property;
}

const DependencyProperty<VerticalAlignment>& DXTextLayer::VerticalAlignmentProperty() {
  static const auto& property =
      DependencyProperty<platform::VerticalAlignment>::Register<DXTextLayer>(
          L"VerticalAlignment", platform::VerticalAlignment::Top,
          &DXTextLayer::OnVerticalAlignmentChanged);
  return property;
}

const DependencyProperty<Thickness>& DXTextLayer::PaddingProperty() {
  static const auto& property = DependencyProperty<Thickness>::Register<DXTextLayer>(
      L"Padding", {}, &DXTextLayer::OnPaddingChanged);
  return property;
}

const DependencyProperty<double>& DXTextLayer::OpacityProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXTextLayer>(
      L"Opacity", 1.0, &DXTextLayer::OnOpacityChanged);
  return property;
}

// Stores the new value and notes the change under one lock, so a reader that takes the lock never
// sees one without the other. The getter in the caller's argument has run before the lock is
// taken. `type_identity_t` lets the field alone decide T, and the value is converted to it.
template <class T>
void DXTextLayer::Cache(T& field, std::type_identity_t<T> value, ChangeTracker& tracker) {
  const std::lock_guard guard(lock);
  field = std::move(value);
  tracker.Request();
}

// Keeps the brush's colour and not the brush, so that reading the field later needs no access to
// the host's object.
void DXTextLayer::CacheColor(Color& field, const Brush& brush, ChangeTracker& tracker) {
  const std::lock_guard guard(lock);
  // Removing a brush when the cached colour is already fully transparent changes nothing visible,
  // so nothing is requested. With a cached alpha of 255, a null brush does store the empty colour
  // and makes a request.
  if (!brush && field.A == 0) return;
  field = brush ? brush->Color() : Color{};
  tracker.Request();
}

void DXTextLayer::OnIsVisibleChanged() {
  Cache(isVisible, IsVisible(), visibilityTracker);
}

// Shares its tracker with IsVisible, so a change of either is noted as the same kind of work.
void DXTextLayer::OnShowOnlyTextPlaceholderChanged() {
  Cache(showOnlyTextPlaceholder, ShowOnlyTextPlaceholder(), visibilityTracker);
}

void DXTextLayer::OnTextChanged() {
  Cache(text, Text(), textTracker);
}

// Size, family and both alignments are fields of the style and share the format's tracker, so
// several changes of style are noted in one place.
void DXTextLayer::OnFontSizeChanged() {
  Cache(style.fontSize, static_cast<float>(FontSize()), formatTracker);
}

// A null family is allowed and falls back to the default name, so there is a name to cache in
// either case.
void DXTextLayer::OnFontFamilyChanged() {
  const Family family = FontFamily();
  Cache(style.fontFamily, family ? family->Source() : DefaultFontFamily, formatTracker);
}

void DXTextLayer::OnForegroundChanged() {
  CacheColor(foreground, Foreground(), foregroundTracker);
}

void DXTextLayer::OnBackgroundChanged() {
  CacheColor(background, Background(), backgroundTracker);
}

void DXTextLayer::OnTextAlignmentChanged() {
  Cache(style.textAlignment, TextAlignment(), formatTracker);
}

void DXTextLayer::OnVerticalAlignmentChanged() {
  Cache(style.verticalAlignment, VerticalAlignment(), formatTracker);
}

// The padding is not part of the style: it goes to the text's tracker and leaves the format's
// alone.
void DXTextLayer::OnPaddingChanged() {
  Cache(padding, Padding(), textTracker);
}

// Has a tracker of its own, so a fade makes no request for the text, the format or the colours.
void DXTextLayer::OnOpacityChanged() {
  Cache(opacity, static_cast<float>(Opacity()), opacityTracker);
}

}  // namespace VemraDX
