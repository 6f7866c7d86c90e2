#include "viewer/InkTools.h"

#include "vemra/ink/InkObjectDataSet.h"

namespace viewer {
namespace {

using namespace VemraDX;

// Any canvas will do: the layer fits the content into it, and the tools' widths follow its size.
constexpr Size Canvas{1366, 768};
// In DIPs on the screen. Shorter steps would show the pixel grid that the mouse moves on.
constexpr float MinStep = 2;

}  // namespace

InkTools::InkTools(Window& window, DXVSyncPanel& panel, const Navigator& navigator,
                   std::shared_ptr<IDXViewportOrder> placement)
    : navigator(navigator),
      ink(DXInkLayer::CreateInstance(panel.GetResourceTransit(), std::move(placement))) {
  ink->LoadDataSet(InkObjectDataSet::CreateInstance(nullptr, 0, Canvas));
  panel.AddLayer(ink);
  subscriptions.push_back(window.KeyDown.Subscribe([this](char32_t key) { OnKey(key); }));
  subscriptions.push_back(window.PointerPressed.Subscribe([this](auto& at) { OnPressed(at); }));
  subscriptions.push_back(window.PointerMoved.Subscribe([this](auto& at) { OnMoved(at); }));
  subscriptions.push_back(window.PointerReleased.Subscribe([this](auto& at) { OnReleased(at); }));
}

void InkTools::OnKey(char32_t key) {
  if (key >= U'1' && key <= U'5') tool = static_cast<Tool>(key - U'1');
  if (key == U'z') ink->Undo();
  if (key == U'y') ink->Redo();
  if (key == U'x') ink->EraseAll();
}

void InkTools::OnPressed(const PointerEventArgs& pointer) {
  if (pointer.button != PointerButton::Left) return;
  switch (tool) {
    case Tool::Pen: ink->BeginPenStroke({255, 20, 60, 200}, 8); break;
    case Tool::Brush: ink->BeginBrushStroke({255, 0, 130, 70}, 10); break;
    case Tool::Line: ink->BeginLineStroke({255, 220, 30, 30}, 4); break;
    case Tool::Marker: ink->BeginMarkerStroke({255, 255, 210, 0}, 24); break;
    case Tool::Eraser: ink->BeginEraserStroke(32); break;
  }
  OnMoved(pointer);
}

// The layer ignores points between strokes.
void InkTools::OnMoved(const PointerEventArgs& pointer) {
  const Point at = navigator.Unzoomed(pointer.position);
  ink->AddPoint({at.X, at.Y, pointer.timestamp}, MinStep / navigator.Zoom());
}

void InkTools::OnReleased(const PointerEventArgs& pointer) {
  if (pointer.button == PointerButton::Left) ink->EndStroke();
}

}  // namespace viewer
