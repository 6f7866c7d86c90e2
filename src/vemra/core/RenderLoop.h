#pragma once

#include "vemra/core/DXVSyncPanel.h"

namespace VemraDX {

/// One run of a panel's drawing, on a pool thread, from a start until it is cancelled or fails.
/// It never waits for the UI thread: what has to happen there is posted.
class DXVSyncPanel::RenderLoop {
 public:
  RenderLoop(std::shared_ptr<DXVSyncPanel> panel, CancellationToken token);

  /// A failure of the device other than its loss ends the run. A layer's failure stays with the
  /// layer, which the table leaves out.
  void Run();

 private:
  bool WaitForVerticalBlank();
  /// Answers whether a frame was presented.
  bool RunPass();
  bool DrawAndPresent();
  void CountPresent();
  void RequestNewTarget();
  /// Needs the frame lock.
  bool CanDraw() const;

  const std::shared_ptr<DXVSyncPanel> panel;
  DXDisplayResources& resources;
  const CancellationToken token;
  const std::shared_ptr<PlayTimer> clock = PlayTimer::CreateInstance();
  int presentCount = 0;
  bool firstFrameSignalled = false;
  /// The device whose loss has been reported, so that one loss leads to one new device.
  std::weak_ptr<ID3D11Device> lostDevice;
};

}  // namespace VemraDX
