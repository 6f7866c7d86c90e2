// The holder's side of DXTextLayer: building the format, layout and brushes, and drawing them.

#include "vemra/layers/DXTextLayer.h"

#include <algorithm>

namespace VemraDX {
namespace {

// Takes the snapshot before Update builds anything from the change; Draw applies the tracker once
// the pass is over.
bool TakeChange(ChangeTracker& tracker) {
  if (!tracker.IsPending()) return false;
  tracker.TakeSnapshot();
  return true;
}

}  // namespace

bool DXTextLayer::HitTest(Point point) const {
  const std::lock_guard guard(lock);
  if (!textLayout) return false;
  // With no target the bounds are all zero, so the scale is 0 and the matrix has no inverse. The
  // point then counts as a miss.
  const auto toBox = BoxToTarget().Inverted();
  if (!toBox) return false;
  const D2D_POINT_2F origin = LayoutOrigin(appliedPadding);
  // The left factor acts first: target to box, then box to layout. With a left padding of 10, x =
  // 30 in the box is x = 20 in the layout. The applied padding is used because the current one may
  // not match this layout yet.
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
  // Leaving before the trackers are touched keeps their requests pending for a later pass.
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
  // This runs for a hidden layer too, because hiding it is itself a change that the pass has now
  // dealt with.
  for (ChangeTracker* tracker : Trackers()) tracker->Apply();
}

std::array<ChangeTracker*, 6> DXTextLayer::Trackers() {
  return {&visibilityTracker, &formatTracker,     &textTracker,
          &foregroundTracker, &backgroundTracker, &opacityTracker};
}

// While the resources are not ready, isCreated stays false, so EnsureDeviceResources tries again.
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
    // Padding is taken over only here, along with dropping the layout, so that the layout and
    // appliedPadding keep describing the same box.
    appliedPadding = padding;
  }
  if (TakeChange(foregroundTracker)) foregroundBrush.reset();
  if (TakeChange(backgroundTracker)) backgroundBrush.reset();
  // Opacity needs nothing rebuilt: DrawContent sets it on the brushes at each draw.
  TakeChange(opacityTracker);
}

void DXTextLayer::BuildWhatIsMissing() {
  const IDWriteFactory& factory = resources->GetDWriteFactory();
  if (!textFormat) {
    // A layout is made from its format, so it cannot outlive it.
    textLayout.reset();
    // A size that cannot be used leaves the layer without text until the host sets one that can.
    if (IsUsableFontSize(style.fontSize)) {
      textFormat = CreateLayerTextFormat(factory, style, locale);
      appliedStyle = style;
    }
  }
  // In placeholder mode a blank text still gets an empty layout, whose metrics give the background
  // its height.
  if (!textLayout && textFormat && (!IsBlank(text) || showOnlyTextPlaceholder)) {
    textLayout = factory.CreateTextLayout(IsBlank(text) ? L"" : text, *textFormat,
                                          LayoutBox(baseSize, appliedPadding));
  }
  const ID2D1DeviceContext& context = resources->GetDeviceContext();
  // A fully transparent colour gets no brush, and DrawContent skips whatever has none.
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

// Scales first, then moves. With a base size of 200 by 100 and bounds of 400 by 200 at (50, 0),
// the box point (10, 10) lands on (70, 20).
Matrix3x2F DXTextLayer::BoxToTarget() const {
  const Rect bounds = GetContentBounds();
  return Matrix3x2F::Scale(bounds.Width / baseSize.Width, bounds.Height / baseSize.Height) *
         Matrix3x2F::Translation(bounds.X, bounds.Y);
}

}  // namespace VemraDX
