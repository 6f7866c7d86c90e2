/*
 * Lays out a text and draws it over a background box. Setting the text just stores it under the
 * lock; IsDirty notices that it differs from `layoutText`, PrepareContent lays it out again, and
 * DrawContent paints the result. The format and brushes come from the device resources and are
 * made anew with them.
 */
#include "vemra/layers/DXInstantTextLayer.h"

namespace VemraDX {

std::shared_ptr<DXInstantTextLayer> DXInstantTextLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, std::wstring text, std::wstring fontFamily,
    Size size, double fontSize, Thickness padding, Rect viewport, Color foreground,
    TextAlignment textAlignment, VerticalAlignment verticalAlignment, Color background) {
  return std::make_shared<DXInstantTextLayer>(
      Key{}, transit, std::move(text),
      TextStyle{std::move(fontFamily), fontSize, textAlignment, verticalAlignment}, size, padding,
      viewport, foreground, background);
}

DXInstantTextLayer::DXInstantTextLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                                       std::wstring text, TextStyle style, Size size,
                                       Thickness padding, Rect viewport, Color foreground,
                                       Color background)
    : DeviceObjectLayer(transit),
      size(ValidExtent(size, "A text layer's size")),
      style(std::move(style)),
      text(std::move(text)),
      padding(ValidPadding(padding, "A text layer's padding")),
      foreground(foreground),
      background(background),
      viewport(ValidExtent(viewport, "A text layer's viewport")) {}

std::wstring DXInstantTextLayer::Text() const {
  // The copy is made under the lock, as another thread may be replacing the string.
  const std::lock_guard guard(lock);
  return text;
}

void DXInstantTextLayer::Text(std::wstring value) {
  const std::lock_guard guard(lock);
  // The layout is left alone here. Setting another text and then the old one again between two
  // passes therefore costs no new layout.
  text = std::move(value);
}

bool DXInstantTextLayer::IsDirty(double) {
  const std::lock_guard guard(lock);
  // Without a format no text can be shown, so a new one changes nothing.
  return isDirty || (textFormat && layoutText != text);
}

void DXInstantTextLayer::DropDeviceObjects() {
  textLayout.reset();
  textFormat.reset();
  foregroundBrush.reset();
  backgroundBrush.reset();
  // While the layer counts as ready, a pending draw and `layoutText` are kept; the missing
  // `textLayout` is enough to make PrepareContent lay the text out again.
  if (isReady) return;
  // A released layer owes no drawing, and lays its text out anew once it is created again.
  isDirty = false;
  layoutText.clear();
}

void DXInstantTextLayer::CreateTextResources() {
  // If this throws, the brushes are not made either. Without a format PrepareContent creates no
  // layout, and DrawContent returns at once.
  textFormat = CreateLayerTextFormat(resources->GetDWriteFactory(), style, locale);
  foregroundBrush = CreateVisibleBrush(foreground);
  backgroundBrush = CreateVisibleBrush(background);
}

bool DXInstantTextLayer::PrepareContent() {
  if (layoutText != text) {
    textLayout.reset();
    // Another layer may still call this pass off, and the new text must not be forgotten then.
    isDirty = true;
  }
  // Asks for a missing layout, not for a changed text, so that a layout dropped with the device
  // objects is rebuilt for the same text. Blank text gets none.
  if (!textLayout && textFormat && !IsBlank(text)) {
    textLayout =
        resources->GetDWriteFactory().CreateTextLayout(text, *textFormat, LayoutBox(size, padding));
  }
  // Recorded only after the layout succeeded: if creating it throws, the texts still differ and
  // the next pass tries again. Blank text is recorded too, so it does not count as new each time.
  layoutText = text;
  return true;
}

void DXInstantTextLayer::DrawContent(ID2D1DeviceContext& context) {
  // Blank text thus shows no background box either.
  if (!textLayout) return;
  context.SetTransform(ViewportToTarget(viewport, resources->GetWidth(), resources->GetHeight()) *
                       drawParams.Matrix());
  // The background goes first, or it would cover the text. Its box is computed from the metrics of
  // the finished layout.
  if (backgroundBrush) {
    context.FillRectangle(BackgroundBox(textLayout->GetMetrics(), style, padding, size.Width),
                          *backgroundBrush);
  }
  if (foregroundBrush) {
    // With this option, glyphs that bring their own colours, such as emoji, keep them instead of
    // taking the brush's.
    context.DrawTextLayout(LayoutOrigin(padding), *textLayout, *foregroundBrush,
                           D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
  }
}

}  // namespace VemraDX
