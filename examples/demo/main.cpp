// vemra-demo: makes its own media, plays a short scene with it on a panel, and writes a picture of
// the panel and a movie.

#include <cstdlib>
#include <iostream>

#include "common/SaveFrame.h"
#include "demo/Media.h"
#include "demo/Options.h"
#include "demo/Scene.h"
#include "demo/SceneMovie.h"
#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;
using namespace std::chrono_literals;

// What outlives the window or the display: the panel's last frame, and the ink that the movie
// shows again.
struct Played {
  Frame lastFrame;
  std::shared_ptr<IInkObjectDataSet> pictureInk;
};

Played PlayInWindow(const std::shared_ptr<DXVSyncPanel>& panel, const Media& media, double speed) {
  Window window("vemra-demo", Canvas);
  const Subscription keys = window.KeyDown.Subscribe([&](char32_t key) {
    if (key == U'\x1b') window.Close();
  });
  window.Content(panel);
  // The scene keeps a callback that refers to the window, so it is declared after it and destroyed
  // before it.
  Scene scene(
      *panel, media, [&] { return window.LatestFrame(); }, speed);
  while (!scene.Advance()) {
    window.ProcessEvents(4ms);
    // Closing the window, by Escape too, ends the program with an error instead of leaving the
    // scene waiting for frames.
    if (window.IsClosed()) throw std::runtime_error("the window was closed before the end");
  }
  return {window.LatestFrame(), scene.PictureInk()};
}

// Does the same without a window. The loop's condition is never true, so each round gives the
// dispatcher its 4 ms and then returns to the scene.
Played PlayOffScreen(const std::shared_ptr<DXVSyncPanel>& panel, const Media& media, double speed) {
  const auto display = std::make_shared<HeadlessDisplay>(Canvas);
  // Declared before the scene, so it detaches the panel after the scene is gone, also when Advance
  // raises. The result is read before that.
  const ScopeExit unload([&] { (void)ToHResult([&] { panel->Parent(nullptr); }); });
  panel->Parent(display);
  Scene scene(
      *panel, media, [&] { return display->LatestFrame(); }, speed);
  while (!scene.Advance()) (void)panel->Dispatcher().RunUntil([] { return false; }, 4ms);
  return {display->LatestFrame(), scene.PictureInk()};
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  // A variable that is set but empty counts as no display.
  return display && *display;
}

void Run(const Options& options) {
  if (options.help) {
    std::cout << Usage;
    return;
  }
  DXSetup::GetInstance()->RegisterDependencyProperties();
  const std::filesystem::path out = std::filesystem::absolute(options.out);
  std::cout << "Making the media in " << (out / "media").string() << std::endl;
  // This also creates the output folder itself, as the parent of the media folder, which the
  // picture and the movie below need.
  const Media media = MakeMedia(out / "media");

  std::cout << "Playing the scene " << (HasDisplay() ? "in a window" : "off screen") << std::endl;
  const double speed = options.quick ? 3 : 1;
  const auto panel = DXVSyncPanel::CreateInstance();
  panel->VideoSupporting(true);  // for the video that the scene plays
  // The movie has to come after the scene, since the ink on the picture exists only once that act
  // has played.
  const Played played =
      HasDisplay() ? PlayInWindow(panel, media, speed) : PlayOffScreen(panel, media, speed);
  example::SaveFrame(played.lastFrame, out / "vemra-demo.png");
  std::cout << "Wrote " << (out / "vemra-demo.png").string() << std::endl;

  WriteSceneMovie(out / "vemra-demo.mp4", media, played.pictureInk, options.quick);
  std::cout << "Wrote " << (out / "vemra-demo.mp4").string() << std::endl;
}

}  // namespace
}  // namespace demo

int main(int argc, char** argv) {
  // The options are parsed inside the callback, so a wrong argument raises within RunProgram like
  // any other failure.
  return example::RunProgram("vemra-demo", [&] { demo::Run(demo::ParseOptions({argc, argv})); });
}
