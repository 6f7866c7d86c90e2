#include "vemra/layers/DXTextLayer.h"

#include <algorithm>

namespace VemraDX {
namespace {

constexpr double DefaultFontSize = 40;
constexpr const wchar_t* DefaultFontFamily = L"Segoe UI";

bool TakeChange(ChangeTracker& tracker) {
  if (!tracker.IsPending()) return false;
  tracker.TakeSnapshot();
  return true;
}

}  // namespace

std::shared_ptr<DXTextLayer> DXTextLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, Size baseSize) {
  return std::make_shared<DXTextLayer>(Key{}, transit, baseSize);
}

DXTextLayer::DXTextLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size baseSize)
    : resources(ResourcesOf(transit)),
      baseSize(baseSize),
      style{DefaultFontFamily, DefaultFontSize} {}

std::shared_ptr<IDXViewportOrderLayer> DXTextLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit) {
  return CreateInstance(transit, baseSize);
}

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

const DependencyProperty<DXTextLayer::Family>& DXTextLayer::FontFamilyProperty() {
  static const auto& property = DependencyProperty<Family>::Register<DXTextLayer>(
      L"FontFamily", std::make_shared<platform::FontFamily>(DefaultFontFamily),
      &DXTextLayer::OnFontFamilyChanged);
  return property;
}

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

template <class T>
void DXTextLayer::Cache(T& field, std::type_identity_t<T> value, ChangeTracker& tracker) {
  const std::lock_guard guard(lock);
  field = std::move(value);
  tracker.Request();
}

void DXTextLayer::CacheColor(Color& field, const Brush& brush, ChangeTracker& tracker) {
  const std::lock_guard guard(lock);
  if (!brush && field.A == 0) return;
  field = brush ? brush->Color() : Color{};
  tracker.Request();
}

void DXTextLayer::OnIsVisibleChanged() {
  Cache(isVisible, IsVisible(), visibilityTracker);
}

void DXTextLayer::OnShowOnlyTextPlaceholderChanged() {
  Cache(showOnlyTextPlaceholder, ShowOnlyTextPlaceholder(), visibilityTracker);
}

void DXTextLayer::OnTextChanged() {
  Cache(text, Text(), textTracker);
}

void DXTextLayer::OnFontSizeChanged() {
  Cache(style.fontSize, static_cast<float>(FontSize()), formatTracker);
}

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

void DXTextLayer::OnPaddingChanged() {
  Cache(padding, Padding(), textTracker);
}

void DXTextLayer::OnOpacityChanged() {
  Cache(opacity, static_cast<float>(Opacity()), opacityTracker);
}

bool DXTextLayer::HitTest(Point point) const {
  const std::lock_guard guard(lock);
  if (!textLayout) return false;
  const auto toBox = BoxToTarget().Inverted();
  if (!toBox) return false;
  const D2D_POINT_2F origin = LayoutOrigin(appliedPadding);
  const Matrix3x2F toLayout = *toBox * Matrix3x2F::Translation(-origin.x, -origin.y);
  return textLayout->HitTestPoint(toLayout.TransformPoint({point.X, point.Y}));
}

void DXTextLayer::ReleaseDeviceResources() {
  const std::lock_guard guard(lock);
  isCreated = false;
  textLayout.reset();
  textFormat.reset();
  foregroundBrush.reset();
  backgroundBrush.reset();
}

void DXTextLayer::CreateDeviceResources() {
  const std::lock_guard guard(lock);
  RequestEverything();
}

void DXTextLayer::EnsureDeviceResources() {
  const std::lock_guard guard(lock);
  if (!isCreated) RequestEverything();
}

bool DXTextLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  return std::ranges::any_of(Trackers(), &ChangeTracker::IsPending);
}

bool DXTextLayer::Update(DXDrawParams params) {
  const std::lock_guard guard(lock);
  if (!resources->IsReady() || !isCreated) return false;
  drawParams = params;
  DropWhatChanged();
  BuildWhatIsMissing();
  return true;
}

void DXTextLayer::Draw() {
  const std::lock_guard guard(lock);
  if (!resources->IsReady() || !isCreated) return;
  if (isVisible && textLayout) DrawContent(resources->GetDeviceContext());
  for (ChangeTracker* tracker : Trackers()) tracker->Apply();
}

std::array<ChangeTracker*, 6> DXTextLayer::Trackers() {
  return {&visibilityTracker, &formatTracker,     &textTracker,
          &foregroundTracker, &backgroundTracker, &opacityTracker};
}

void DXTextLayer::RequestEverything() {
  if (!resources->IsReady()) return;
  isCreated = true;
  for (ChangeTracker* tracker : Trackers()) tracker->Request();
}

void DXTextLayer::DropWhatChanged() {
  if (TakeChange(visibilityTracker)) textLayout.reset();
  if (TakeChange(formatTracker)) textFormat.reset();
  if (TakeChange(textTracker)) {
    textLayout.reset();
    appliedPadding = padding;
  }
  if (TakeChange(foregroundTracker)) foregroundBrush.reset();
  if (TakeChange(backgroundTracker)) backgroundBrush.reset();
  TakeChange(opacityTracker);
}

void DXTextLayer::BuildWhatIsMissing() {
  const IDWriteFactory& factory = resources->GetDWriteFactory();
  if (!textFormat) {
    textLayout.reset();
    textFormat = CreateLayerTextFormat(factory, style, locale);
    appliedStyle = style;
  }
  if (!textLayout && (!IsBlank(text) || showOnlyTextPlaceholder)) {
    textLayout = factory.CreateTextLayout(IsBlank(text) ? L"" : text, *textFormat,
                                          LayoutBox(baseSize, appliedPadding));
  }
  const ID2D1DeviceContext& context = resources->GetDeviceContext();
  if (!foregroundBrush && foreground.A != 0) {
    foregroundBrush = context.CreateSolidColorBrush(ColorToColorF(foreground));
  }
  if (!backgroundBrush && background.A != 0) {
    backgroundBrush = context.CreateSolidColorBrush(ColorToColorF(background));
  }
}

void DXTextLayer::DrawContent(ID2D1DeviceContext& context) const {
  context.SetTransform(BoxToTarget() * drawParams.Matrix());
  if (backgroundBrush) {
    backgroundBrush->SetOpacity(opacity);
    context.FillRectangle(
        BackgroundBox(textLayout->GetMetrics(), appliedStyle, appliedPadding, baseSize.Width),
        *backgroundBrush);
  }
  if (foregroundBrush && !showOnlyTextPlaceholder) {
    foregroundBrush->SetOpacity(opacity);
    context.DrawTextLayout(LayoutOrigin(appliedPadding), *textLayout, *foregroundBrush,
                           D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
  }
}

Matrix3x2F DXTextLayer::BoxToTarget() const {
  const Rect bounds = GetContentBounds();
  return Matrix3x2F::Scale(bounds.Width / baseSize.Width, bounds.Height / baseSize.Height) *
         Matrix3x2F::Translation(bounds.X, bounds.Y);
}

}  // namespace VemraDX
