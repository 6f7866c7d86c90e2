#pragma once

#include <functional>

#include "demo/Gestures.h"
#include "demo/Layout.h"
#include "demo/Media.h"
#include "demo/Timeline.h"
#include "vemra/core/DXVSyncPanel.h"
#include "vemra/layers/DXTextLayer.h"

namespace demo {

/// The scripted scene: the picture, the video and the PDF page in turn, with a caption, ink, a
/// pointer and a zoom over them. The panel is to be shown at the canvas's size, with video support.
class Scene {
 public:
  using LatestFrame = std::function<VemraDX::platform::Frame()>;

  /// Fills the panel. `latestFrame` tells what it showed last. Plays `speed` times as fast.
  Scene(VemraDX::DXVSyncPanel& panel, const Media& media, LatestFrame latestFrame, double speed);

  /// Call it often, with the panel's dispatcher running in between. True once the scene is over
  /// and its last change shown. A panel that stops showing frames makes it raise.
  bool Advance() { return timeline.Advance(); }

  /// The ink drawn over the picture, once the picture has gone.
  std::shared_ptr<VemraDX::IInkObjectDataSet> PictureInk() const { return pictureInk; }

 private:
  // Each adds its cues from `start` on, and answers where it ends.
  double PictureAct(double start);
  double VideoAct(double start);
  double DocumentAct(double start);
  void Finale(double start);

  /// Puts the layer in the place of what the scene shows, and waits until it is on screen.
  void ShowAt(double at, Layer layer, const std::string& what);
  void CaptionAt(double at, std::wstring text);
  void DrawAt(double start, double length, std::function<void()> begin, Path path);
  void PointAt(double at, const Path& path, double seconds);
  void ZoomAt(double start, float zoom, VemraDX::Point centre);
  /// Remembers the frame on screen when the panel's content has just changed.
  void NoteChange();
  /// Waits until the panel shows a frame newer than that.
  void WaitForFrameAt(double at, const std::string& what);

  VemraDX::DXVSyncPanel& panel;
  const Transit transit;
  const LatestFrame latestFrame;
  const double speed;
  Timeline timeline;
  const Media media;
  VemraDX::Guid stage;
  std::shared_ptr<VemraDX::DXInkLayer> ink;
  std::shared_ptr<VemraDX::IInkObjectDataSet> pictureInk;
  std::shared_ptr<VemraDX::DXTextLayer> caption;
  std::shared_ptr<VemraDX::DXTrajectoryPointerPlayer> pointer;
  std::shared_ptr<const VemraDX::platform::PixelBuffer> frameAtChange;
};

}  // namespace demo
