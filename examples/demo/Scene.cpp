/*
 * Builds the whole scene as timeline cues while the constructor runs; the caller's Advance calls
 * then play them. Files are loaded and layers made up front, and the acts are chained, each
 * starting where the one before ended. To show a layer takes two cues: one changes the panel and
 * notes the frame on screen, the next holds the clock until a different frame appears. Cue times
 * are in script seconds, so durations handed to the ink and the pointer, which run in real time,
 * are divided by the speed.
 */
#include "demo/Scene.h"

#include <cmath>

#include "demo/Animation.h"
#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;

constexpr Color Black{255, 0, 0, 0};
constexpr Color Red{255, 230, 40, 60};
constexpr Color Highlight{255, 255, 215, 0};
constexpr Color Hand{170, 90, 60, 230};
constexpr double ZoomSeconds = 0.8;
constexpr double PointerDelay = 0.15;
// A layer that never gets ready holds back every frame, and the panel does not report that.
constexpr std::chrono::seconds FrameTimeout{30};
const std::string Within = " within " + std::to_string(FrameTimeout.count()) + " s";

std::shared_ptr<DXImageSource> LoadImage(const std::filesystem::path& path) {
  return DXImageSource::CreateFromStreamAsync(OpenFileStream(path))->Get();
}

std::shared_ptr<PdfDocument> LoadDocument(const std::filesystem::path& path) {
  return PdfDocument::LoadFromStreamAsync(OpenFileStream(path))->Get();
}

std::shared_ptr<DXTextLayer> MakeCaption(const Transit& transit) {
  const auto caption = DXTextLayer::CreateInstance(transit, Canvas);
  caption->FontSize(30);
  caption->Foreground(std::make_shared<SolidColorBrush>(Color{255, 255, 255, 255}));
  caption->Background(std::make_shared<SolidColorBrush>(Color{215, 16, 22, 40}));
  caption->TextAlignment(TextAlignment::Center);
  caption->VerticalAlignment(VerticalAlignment::Bottom);
  caption->Padding({40, 14, 40, 18});
  caption->IsVisible(true);
  return caption;
}

// Starts fast and slows towards the goal: 0 gives 0, 0.5 gives 0.875 and 1 gives exactly 1.
double EaseOut(double fraction) {
  return 1 - std::pow(1 - fraction, 3);
}

}  // namespace

Scene::Scene(DXVSyncPanel& panel, const Media& media, LatestFrame latestFrame, double speed)
    : panel(panel),
      transit(panel.GetResourceTransit()),
      latestFrame(std::move(latestFrame)),
      speed(speed),
      timeline(speed),
      media(media) {
  // ZoomAt works out its offsets for scaling about the top left corner.
  panel.TransformOrigin({0, 0});
  // The black layer is a placeholder. ShowAt passes its id to ReplaceLayer each time, so the ink,
  // caption and pointer added after it stay on top.
  stage = panel.AddLayer(ColorIn(transit, WholeCanvas, Black));
  ink = DXInkLayer::CreateInstance(transit, DXViewportOrder::CreateInstance(Canvas));
  ink->LoadDataSet(InkObjectDataSet::CreateInstance(nullptr, 0, Canvas));
  panel.AddLayer(ink);
  caption = MakeCaption(transit);
  panel.AddLayer(caption);
  pointer = DXTrajectoryPointerPlayer::CreateInstance(transit, PointerDelay);
  panel.AddLayer(pointer);

  // Added before the acts, so that among the cues at 0 this one comes first and the picture is not
  // put up until the panel has rendered.
  timeline.WaitAt(
      0, [&panel] { return panel.IsFirstFrameRendered(); }, "the panel showed nothing" + Within,
      FrameTimeout);
  // The innermost call runs first: the picture act ends at 3.5, the video act starts there, and so
  // on.
  Finale(DocumentAct(VideoAct(PictureAct(0))));
}

double Scene::PictureAct(double start) {
  const auto picture = LoadImage(media.picture);
  CaptionAt(start, L"A picture, drawn off screen and saved as JPEG");
  ShowAt(start, DXInstantImageLayer::CreateInstance(transit, picture, {}, WholeCanvas),
         "the picture");
  PointAt(start + 0.4, Line({250, 200}, {760, 330}), 0.9);
  // The stroke rings the sun of the picture, and ends at 2.7, well before the ink is collected at
  // 3.5.
  DrawAt(
      start + 1.4, 1.3, [this] { ink->BeginPenStroke(Red, 7); },
      Ellipse({870, 360}, 150, 135, 1.1F));
  // The data set is fetched before the erasing, which clears the ink for the next act. PictureInk
  // answers null until this cue has run.
  timeline.At(start + 3.5, [this] {
    pictureInk = ink->GetDataSet();
    ink->EraseAll();
  });
  return start + 3.5;
}

// The video plays with its sound as soon as it can. Until its first picture has arrived the panel
// shows nothing new, and the scene waits.
double Scene::VideoAct(double start) {
  const auto video = DXVideoLayer::CreateInstance(transit, OpenFileStream(media.video),
                                                  media.video.wstring(), Canvas);
  video->IsPlaying(true);
  CaptionAt(start, L"A video with sound, made by the movie maker");
  ShowAt(start, video, "the video");
  return start + AnimationSeconds;
}

double Scene::DocumentAct(double start) {
  const auto document = LoadDocument(media.document);
  CaptionAt(start, L"A PDF page, written by hand: vectors and text");
  ShowAt(start, DXPdfPageLayer::CreateInstance(transit, document, 0), "the PDF page");
  DrawAt(
      start + 0.6, 1, [this] { ink->BeginMarkerStroke(Highlight, 26); },
      Line({62, 184}, {668, 184}));
  ZoomAt(start + 1.8, 2, {960, 410});
  PointAt(start + 2.6, Line({900, 520}, {1133, 330}), 0.6);
  DrawAt(
      start + 3.2, 1, [this] { ink->BeginPenStroke(Red, 12); }, Ellipse({1133, 252}, 80, 44, 1.1F));
  // Zoom 1 about the middle of the canvas gives offsets of 0, which is the plain view again.
  ZoomAt(start + 4.3, 1, {Canvas.Width / 2, Canvas.Height / 2});
  return start + 5.2;
}

void Scene::Finale(double start) {
  const Layer star =
      PathIn(transit, {1130, 8, 110, 95}, StarMarkup, {255, 255, 200, 40}, {255, 255, 255, 255}, 2);
  CaptionAt(start, L"Picture, video, PDF, text, path, ink and pointer: one panel");
  timeline.At(start, [this, star] {
    panel.AddLayer(star);
    NoteChange();
  });
  PointAt(start + 0.3, Line({1000, 120}, {180, 490}), 0.9);
  // At 1.5 the wait also keeps the scene running past the pointer's move, which ends at 0.3 + 0.9
  // = 1.2.
  WaitForFrameAt(start + 1.5, "the end");
}

void Scene::ShowAt(double at, Layer layer, const std::string& what) {
  // This cue and the wait below share one start time, so they rely on the timeline keeping the
  // order in which they were added.
  timeline.At(at, [this, layer] {
    panel.ReplaceLayer(stage, layer);
    NoteChange();
  });
  WaitForFrameAt(at, what);
}

void Scene::CaptionAt(double at, std::wstring text) {
  timeline.At(at, [this, text] { caption->Text(text); });
}

void Scene::DrawAt(double start, double length, std::function<void()> begin, Path path) {
  // The cue's length is in script seconds but the stroke gets real ones: 1.3 at three times the
  // speed is about 0.43.
  timeline.During(start, length, InkStroke(ink, std::move(begin), std::move(path), length / speed));
}

// The pointer is replayed a moment later, as a recording would be.
void Scene::PointAt(double at, const Path& path, double seconds) {
  // The delay is in real seconds, so the cue moves ahead by 0.15 script seconds at normal speed
  // and by 0.45 at three times the speed. All points are handed over at once.
  timeline.At(at - PointerDelay * speed, [this, points = PointerMove(path, seconds / speed, Hand)] {
    for (const DXTrajectoryPoint& point : points) pointer->AddPoint(point);
  });
}

// Zooming happens inside an interaction, and the transition point moves the view to its goal.
void Scene::ZoomAt(double start, float zoom, Point centre) {
  timeline.At(start, [this, zoom, centre] {
    panel.BeginInteraction();
    // The offsets bring the chosen point to the middle of the canvas. For zoom 2 at (960, 410)
    // they are -1280 and -460, and 960 * 2 - 1280 = 640, 410 * 2 - 460 = 360.
    panel.AnimateTransform(zoom, zoom, Canvas.Width / 2 - centre.X * zoom,
                           Canvas.Height / 2 - centre.Y * zoom);
    panel.TransitionPoint(0);
  });
  timeline.During(start, ZoomSeconds, [this](double fraction) {
    panel.TransitionPoint(EaseOut(fraction));
    // The last step comes exactly once with 1, so each BeginInteraction gets one EndInteraction.
    if (fraction >= 1) panel.EndInteraction();
  });
}

void Scene::NoteChange() {
  // Keeping the pointer keeps the old buffer alive, so a new frame cannot reuse its address and
  // pass for the old one.
  frameAtChange = latestFrame().pixels;
}

void Scene::WaitForFrameAt(double at, const std::string& what) {
  timeline.WaitAt(
      at, [this] { return latestFrame().pixels != frameAtChange; },
      "the panel showed no new frame" + Within + " of " + what, FrameTimeout);
}

}  // namespace demo
