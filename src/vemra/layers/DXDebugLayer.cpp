/*
 * Turns the time passed to IsDirty into text and leaves layout, brushes and drawing to an inner
 * text layer.
 */
#include "vemra/layers/DXDebugLayer.h"

namespace VemraDX {
namespace {

constexpr double FontSize = 50;
constexpr Thickness Padding{20, 20, 20, 20};
constexpr Color Red{255, 255, 0, 0};
constexpr Color Transparent{0, 255, 255, 255};

}  // namespace

std::shared_ptr<DXDebugLayer> DXDebugLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit, Size size) {
  return std::make_shared<DXDebugLayer>(Key{}, transit, size);
}

// The viewport equals the text box, so the whole box is fitted; a width of 400 leaves 360 for text
// between the paddings.
DXDebugLayer::DXDebugLayer(Key, const std::shared_ptr<DXResourceTransit>& transit, Size size)
    : textLayer(DXInstantTextLayer::CreateInstance(
          transit, L"", L"Arial", size, FontSize, Padding, {0, 0, size.Width, size.Height}, Red,
          TextAlignment::Right, VerticalAlignment::Bottom, Transparent)) {}

bool DXDebugLayer::IsDirty(double seconds) {
  // Must come before the question below, which compares this text with the one last laid out.
  textLayer->Text(FormatString(L"%lf", seconds));
  return textLayer->IsDirty(seconds);
}

}  // namespace VemraDX
