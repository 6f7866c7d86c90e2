#pragma once

#include <optional>
#include <vector>

#include "vemra/core/DXVSyncPanel.h"
#include "vemra/core/PlayTimer.h"
#include "vemra/platform/ui/Window.h"

namespace viewer {

/// Zooms a panel about the pointer with the wheel, and pans it with the right button.
class Navigator {
 public:
  Navigator(VemraDX::Window& window, VemraDX::DXVSyncPanel& panel);

  bool IsAnimating() const { return zoomClock != nullptr; }
  /// Moves a zoom on. Call it often while one is running.
  void Animate();

 private:
  void OnWheel(const VemraDX::PointerEventArgs& wheel);
  void OnPressed(const VemraDX::PointerEventArgs& pointer);
  void OnMoved(const VemraDX::PointerEventArgs& pointer);
  void OnReleased(const VemraDX::PointerEventArgs& pointer);
  void EndInteractionWhenDone();

  VemraDX::DXVSyncPanel& panel;
  /// Where the view is, or is heading.
  float zoom = 1;
  VemraDX::Point offset;
  std::shared_ptr<VemraDX::PlayTimer> zoomClock;
  std::optional<VemraDX::Point> dragPosition;
  std::vector<VemraDX::Subscription> subscriptions;
};

}  // namespace viewer
