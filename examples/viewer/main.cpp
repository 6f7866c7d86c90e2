// vemra-viewer: a small host that shows one file in a panel.

#include <iostream>

#include "common/SaveFrame.h"
#include "vemra/VemraDX.h"
#include "viewer/Content.h"
#include "viewer/Navigator.h"

namespace viewer {
namespace {

using namespace VemraDX;
using namespace std::chrono_literals;

// A layer that never gets ready holds back every frame, and the panel does not report that.
constexpr std::chrono::seconds FirstFrameTimeout = 30s;

void WriteSnapshot(const std::shared_ptr<DXVSyncPanel>& panel, const Options& options) {
  const auto display = std::make_shared<HeadlessDisplay>(options.size, options.scale);
  // Takes the panel off the display on every way out, before the display itself goes. ToHResult
  // keeps an exception from leaving the cleanup, which would end the program if another were
  // already under way.
  const ScopeExit unload([&] { (void)ToHResult([&] { panel->Parent(nullptr); }); });
  panel->Parent(display);
  if (!panel->Dispatcher().RunUntil([&] { return panel->IsFirstFrameRendered(); },
                                    FirstFrameTimeout)) {
    throw std::runtime_error("nothing could be drawn");
  }
  example::SaveFrame(display->LatestFrame(), options.snapshot);
}

void ShowWindow(const std::shared_ptr<DXVSyncPanel>& panel, const Content& content,
                const Options& options) {
  Window window(options.file.empty() ? "vemra-viewer" : options.file, options.size, options.scale);
  // Declared after the window, so the navigator and its subscriptions go first.
  Navigator navigator(window, *panel);
  const Subscription keys = window.KeyDown.Subscribe([&](char32_t key) {
    if (key == U'\x1b') window.Close();
    content.onKey(key);
  });
  window.Content(panel);
  while (!window.IsClosed()) {
    // While a zoom runs, the short wait lets Animate move it about every 4 ms; otherwise the loop
    // may rest for up to a second.
    window.ProcessEvents(navigator.IsAnimating() ? 4ms : 1000ms);
    navigator.Animate();
  }
}

void Run(const Options& options) {
  if (options.help) {
    std::cout << Usage;
    return;
  }
  DXSetup::GetInstance()->RegisterDependencyProperties();
  const auto panel = DXVSyncPanel::CreateInstance();
  // Filled before any window exists, so a file that cannot be opened fails without one flashing
  // up.
  const Content content = AddContent(*panel, options);
  if (options.snapshot.empty()) {
    ShowWindow(panel, content, options);
  } else {
    WriteSnapshot(panel, options);
  }
}

}  // namespace
}  // namespace viewer

int main(int argc, char** argv) {
  return example::RunProgram("vemra-viewer", [&] {
    viewer::Run(viewer::ParseOptions({argc, argv}));
  });
}
