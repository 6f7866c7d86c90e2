#include <mutex>
#include <set>
#include <stdexcept>

#include "Comparison.h"
#include "support/MediaFixtures.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr int Frames = 300;

// The frames that a panel presents, numbered as the fixtures number them. The display hands them
// over on the render thread; they are read on this one, so as not to slow the loop down.
class ShownFrames {
 public:
  explicit ShownFrames(HeadlessDisplay& display)
      : subscription(display.FrameShown().Subscribe([this](const Frame& frame) {
          const std::lock_guard guard(mutex);
          if (frame.pixels) waiting.push_back(frame.pixels);
        })) {}

  void Read() {
    std::vector<std::shared_ptr<const PixelBuffer>> frames;
    {
      const std::lock_guard guard(mutex);
      frames.swap(waiting);
    }
    for (const auto& pixels : frames) {
      const int number = FrameNumber(*pixels);
      if (number >= 0 && number < Frames) numbers.insert(number);
    }
  }

  std::size_t Count() const { return numbers.size(); }

 private:
  std::mutex mutex;
  std::vector<std::shared_ptr<const PixelBuffer>> waiting;
  std::set<int> numbers;
  Subscription subscription;
};

// The share of the frames of 10 s of 1080p at 30 per second that a 1920 x 1080 panel never showed.
Trial VideoDropped() {
  DXSetup::GetInstance();
  const auto folder = std::make_shared<TempFolder>();
  const std::string path = MakeVideo(
      *folder / "video.mp4",
      {.frames = Frames, .size = {1920, 1080}, .options = "-c:v libx264 -preset veryfast"});
  return [folder, path] {
    const auto display = std::make_shared<HeadlessDisplay>(Size{1920, 1080});
    const auto panel = DXVSyncPanel::CreateInstance();
    const auto layer = DXVideoLayer::CreateInstance(panel->GetResourceTransit(),
                                                    OpenFileStream(path), L"", {1920, 1080});
    layer->IsPlaying(true);
    ShownFrames shown(*display);
    panel->AddLayer(layer);
    panel->Parent(display);
    const bool ended = panel->Dispatcher().RunUntil(
        [&] {
          shown.Read();
          return layer->IsPlayEnded();
        },
        60s);
    panel->Parent(nullptr);
    if (!ended) throw std::runtime_error("The video did not play to its end");
    shown.Read();
    return Sample{static_cast<double>(Frames - static_cast<int>(shown.Count())) / Frames};
  };
}

const Comparison videoDropped("video_dropped", 0.02, 3, VideoDropped);

}  // namespace
}  // namespace VemraDX::bench
