#include <algorithm>
#include <ctime>
#include <random>
#include <thread>

#include "Comparison.h"
#include "support/Expect.h"
#include "support/Picture.h"
#include "support/RecordingLayer.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;

// A full-HD panel that runs at 60 Hz.
struct RunningPanel {
  explicit RunningPanel(int layerCount) {
    for (int i = 0; i < layerCount; ++i) panel->AddLayer(NewLayer());
    panel->Parent(display);
    if (!WaitUntil([&] { return panel->IsFirstFrameRendered(); }))
      throw std::runtime_error("No frame");
  }
  RunningPanel(const RunningPanel&) = delete;
  ~RunningPanel() { panel->Parent(nullptr); }

  std::shared_ptr<IDXLayer> NewLayer() const {
    return DXInstantColorLayer::CreateInstance(panel->GetResourceTransit(), {128, 0, 0, 255},
                                               {16, 9}, {0, 0, 16, 9});
  }

  std::shared_ptr<HeadlessDisplay> display = std::make_shared<HeadlessDisplay>(Size{1920, 1080});
  std::shared_ptr<DXVSyncPanel> panel = DXVSyncPanel::CreateInstance();
};

// The whole process's CPU time over the time that passed. A layer whose drawing raises every time
// is tried again now and then, and must not make the panel draw on every blank; nor must one that
// stays dirty and raises from Update, which is tried in every pass, such as a path layer whose
// long markup cannot be read.
Trial IdleAt(Size size, bool withFailingLayer = false) {
  // Long enough to hold a try of the failing layer.
  const auto window = withFailingLayer ? 5s : 1s;
  const auto host = std::make_shared<RunningPanel>(10);
  if (withFailingLayer) {
    for (const auto call : {RecordingLayer::Paint, RecordingLayer::Prepare}) {
      const auto failing = std::make_shared<RecordingLayer>(host->panel->GetResourceTransit(), Red);
      failing->failing = call;
      failing->dirty = true;  // As a layer stays whose change its failing call kept off screen.
      host->panel->AddLayer(failing);
    }
    // Long markup that cannot be read, which raises from Update and stays dirty.
    std::wstring markup = L"M 0 0";
    for (int i = 0; i < 20'000; ++i) markup += L" L 1 1";
    host->panel->AddLayer(DXInstantPathLayer::CreateInstance(
        host->panel->GetResourceTransit(), markup + L" L 10",
        DXPathLayout::CreateInstance({100, 100}, NAN, NAN), {255, 255, 0, 0}, {}, 0, {}));
  }
  host->display->LayoutSize(size);
  return [host, window] {
    const std::clock_t start = std::clock();
    const double elapsed = Seconds([&] { std::this_thread::sleep_for(window); });
    return Sample{static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, elapsed};
  };
}

// The 99th percentile of the wait, over the refresh period.
Trial AddLayerWait() {
  const auto host = std::make_shared<RunningPanel>(0);
  const auto busy = std::make_shared<RecordingLayer>(host->panel->GetResourceTransit(), Red);
  busy->alwaysDirty = true;
  host->panel->AddLayer(busy);
  return [host, random = std::mt19937()]() mutable {
    std::vector<double> waits;
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 17'000));
      Guid id;
      waits.push_back(Seconds([&] { id = host->panel->AddLayer(host->NewLayer()); }));
      host->panel->RemoveLayer(id);
    }
    std::ranges::sort(waits);
    return Sample{waits[98], 1.0 / HeadlessDisplay::DefaultRefreshRate};
  };
}

const Comparison idle("pass_idle/shown", 0.01, 3, [] { return IdleAt({1920, 1080}); });
const Comparison idleWithAFailingLayer("pass_idle/failing", 0.01, 3, [] {
  return IdleAt({1920, 1080}, true);
});
const Comparison idleWithoutSize("pass_idle/0x0", 0.01, 3, [] { return IdleAt({0, 0}); });
const Comparison addLayerWait("add_layer_wait", 2, 3, AddLayerWait);

}  // namespace
}  // namespace VemraDX::bench
