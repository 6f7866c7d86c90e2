#pragma once

#include <vector>

#include "vemra/ink/DXInkLayer.h"
#include "viewer/Navigator.h"

namespace viewer {

/// Puts an ink layer over what the panel shows. The left button draws on it, and keys choose the
/// tool and edit.
class InkTools {
 public:
  InkTools(VemraDX::Window& window, VemraDX::DXVSyncPanel& panel, const Navigator& navigator,
           std::shared_ptr<VemraDX::IDXViewportOrder> placement);

 private:
  /// In the order of their keys.
  enum class Tool { Pen, Brush, Line, Marker, Eraser };

  void OnKey(char32_t key);
  void OnPressed(const VemraDX::PointerEventArgs& pointer);
  void OnMoved(const VemraDX::PointerEventArgs& pointer);
  void OnReleased(const VemraDX::PointerEventArgs& pointer);

  const Navigator& navigator;
  const std::shared_ptr<VemraDX::DXInkLayer> ink;
  Tool tool = Tool::Pen;
  std::vector<VemraDX::Subscription> subscriptions;
};

}  // namespace viewer
