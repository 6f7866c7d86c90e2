/*
 * Reads path markup into a Direct2D geometry, places it in the layout's box and paints it.
 * Building the device objects makes just the brushes; the first PrepareContent that finds a brush
 * reads the markup and works out the placement. DrawContent then joins that placement with the fit
 * into the target and the holder's matrix.
 */
#include "vemra/layers/DXInstantPathLayer.h"

#include <cmath>

#include "vemra/layers/PathMarkup.h"

namespace VemraDX {
namespace {

struct Scaling {
  float x = 1;
  float y = 1;
  Size size;
};

// A layout side that is not finite counts as open. For a 50x25 shape, a 200x200 layout gives
// factor 4 and 200x100, and so does a width of 200 alone or a height of 100 alone; with both open
// the shape keeps its size. Both sides of `own` must be above zero, since they are divisors.
Scaling ScaleToLayout(Size own, const DXPathLayout& layout) {
  const float width = layout.Width();
  const float height = layout.Height();
  if (std::isfinite(width) && std::isfinite(height)) {
    const Rect fit = FitRect(own.Width, own.Height, width, height);
    return {fit.Width / own.Width, fit.Height / own.Height, {fit.Width, fit.Height}};
  }
  if (std::isfinite(width)) {
    const float scale = width / own.Width;
    return {scale, scale, {width, scale * own.Height}};
  }
  if (std::isfinite(height)) {
    const float scale = height / own.Height;
    return {scale, scale, {scale * own.Width, height}};
  }
  return {1, 1, own};
}

// Centres the scaled shape in the box, moves it by the padding and takes out the path's own
// offset. With bounds at (10, 10) sized 50x25, factor 4, a 200x200 box and padding of 20, the
// corner belongs at (20, 70), so the translation is (-20, 30).
Matrix3x2F Place(const Rect& bounds, const DXPathLayout& layout, const Thickness& padding) {
  const Scaling scaled = ScaleToLayout({bounds.Width, bounds.Height}, layout);
  const Size box = layout.BoxSize();
  const float left = box.Width / 2 - scaled.size.Width / 2 + static_cast<float>(padding.Left);
  const float top = box.Height / 2 - scaled.size.Height / 2 + static_cast<float>(padding.Top);
  return {scaled.x, 0, 0, scaled.y, left - bounds.X * scaled.x, top - bounds.Y * scaled.y};
}

}  // namespace

std::shared_ptr<DXInstantPathLayer> DXInstantPathLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, std::wstring pathMarkup,
    std::shared_ptr<DXPathLayout> layout, Color fill, Color stroke, float strokeWidth,
    Thickness padding) {
  return std::make_shared<DXInstantPathLayer>(
      Key{}, transit, std::move(pathMarkup), std::move(layout), fill, stroke, strokeWidth, padding);
}

DXInstantPathLayer::DXInstantPathLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                                       std::wstring pathMarkup,
                                       std::shared_ptr<DXPathLayout> layout, Color fill,
                                       Color stroke, float strokeWidth, Thickness padding)
    : DeviceObjectLayer(transit),
      markup(std::move(pathMarkup)),
      fillColor(fill),
      strokeColor(stroke),
      strokeWidth(strokeWidth),
      padding(ValidPadding(padding, "A path layer's padding")),
      layout(NotNull(std::move(layout), "path layout")) {
  // The padding may take from the box, but not more than all of it.
  const Size box = this->layout->BoxSize();
  (void)ValidExtent(
      Size{this->padding.Horizontal() + box.Width, this->padding.Vertical() + box.Height},
      "A path layer's box with its padding");
}

// An outline needs both a visible colour and a width above zero; a visible fill is enough by
// itself.
bool DXInstantPathLayer::HasContent() const {
  return !markup.empty() && (fillColor.A != 0 || (strokeColor.A != 0 && strokeWidth > 0));
}

void DXInstantPathLayer::DropDeviceObjects() {
  fillBrush.reset();
  strokeBrush.reset();
  geometry.reset();
  markupFailure = nullptr;
}

void DXInstantPathLayer::CreatePathBrushes() {
  // A shape with nothing to show asks for no drawing. Its brushes stay null, so PrepareContent
  // does not read its markup either.
  isDirty = HasContent();
  if (!HasContent()) return;
  fillBrush = CreateVisibleBrush(fillColor);
  if (strokeWidth > 0) strokeBrush = CreateVisibleBrush(strokeColor);
}

bool DXInstantPathLayer::PrepareContent() {
  // Markup that cannot be read fails the same way every time, and a holder may try it again in
  // every pass; reading a long text again each time would cost an idle holder its processor.
  if (markupFailure) std::rethrow_exception(markupFailure);
  if ((fillBrush || strokeBrush) && !geometry) BuildGeometry();
  return true;
}

void DXInstantPathLayer::BuildGeometry() {
  const auto path = resources->GetD2DFactory().CreatePathGeometry();
  const auto sink = path->Open();
  try {
    ThrowIfFailed(ParsePathMarkup(markup.c_str(), *sink), "Cannot read the path markup");
    // Direct2D gives a path's bounds only once its sink is closed. A failure to close is
    // remembered just like unreadable markup.
    sink->Close();
  } catch (...) {
    markupFailure = std::current_exception();
    throw;
  }

  const D2D_RECT_F edges = path->GetBounds();
  const Rect bounds{edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top};
  // A straight horizontal or vertical line has a zero side, which ScaleToLayout would divide by.
  if (bounds.Width > 0 && bounds.Height > 0) {
    placement = Place(bounds, *layout, padding);
    // Set last, so that a geometry that is present has a valid placement.
    geometry = path;
  }
}

void DXInstantPathLayer::DrawContent(ID2D1DeviceContext& context) {
  if (!geometry) return;
  const Size box = layout->BoxSize();
  const Rect content{0, 0, padding.Horizontal() + box.Width, padding.Vertical() + box.Height};
  // Applied from left to right: path to padded box, box to target, then the holder's matrix. A
  // 200x200 box with padding of 20 makes 240x240 content, so in a 480x480 target the box point
  // (20, 70) lands at (40, 140).
  context.SetTransform(placement *
                       ViewportToTarget(content, resources->GetWidth(), resources->GetHeight()) *
                       drawParams.Matrix());
  if (fillBrush) context.FillGeometry(*geometry, *fillBrush);
  // The bounds used for placement leave the stroke out, so half of the outline reaches past them:
  // a width of 4 at factor 4 adds 8 units on each side of the box content.
  if (strokeBrush) context.DrawGeometry(*geometry, *strokeBrush, strokeWidth);
}

}  // namespace VemraDX
