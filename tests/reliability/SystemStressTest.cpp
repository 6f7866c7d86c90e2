// One panel holds every kind of layer while random changes hit it from the UI thread, and movie
// exports and offscreen renders run beside it. It must never deadlock, and must end showing a
// picture. Set VEMRA_STRESS_SECONDS for a longer run; the sanitizer builds judge what happens
// meanwhile.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "support/Expect.h"
#include "support/MediaFixtures.h"
#include "support/PdfFile.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using Clock = std::chrono::steady_clock;

// Fractions count: "0.5" gives half a second. Text that is not a number gives 0, with which the
// loop of random changes does not run at all.
Clock::duration RunTime() {
  const char* seconds = std::getenv("VEMRA_STRESS_SECONDS");
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds ? std::atof(seconds) : 3.0));
}

// Prints the process's memory, threads and open files, to see that a long run levels off.
void ReportUsage(Clock::duration elapsed) {
  std::ifstream status("/proc/self/status");
  std::string line, memory, threads;
  while (std::getline(status, line)) {
    // Cutting off the 6 characters of the label leaves the padding before the number, which is why
    // the output below has no space after "memory" and "threads".
    if (line.starts_with("VmRSS:")) memory = line.substr(6);
    if (line.starts_with("Threads:")) threads = line.substr(8);
  }
  // The count includes the descriptor that the iteration itself holds open. That adds the same
  // amount to each report, so growth still shows.
  const auto files = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                   std::filesystem::directory_iterator());
  std::cout << std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() << " s: memory"
            << memory << ", threads" << threads << ", open files " << files << std::endl;
}

// Every layer of the panel, and the random changes that can be made to them.
class Scene {
 public:
  // Adds one layer of each kind to the panel. Those kept as members are changed directly by
  // RandomChange; the others are reached only when it takes a layer out and puts it back.
  Scene(const std::shared_ptr<DXVSyncPanel>& panel, const std::string& image,
        const std::string& video)
      : panel(panel),
        transit(panel->GetResourceTransit()),
        movie(
            DXVideoLayer::CreateInstance(transit, OpenFileStream(video), L"video.mp4", {160, 96})) {
    const auto source = DXImageSource::CreateFromStreamAsync(OpenFileStream(image))->Get();
    const auto document = LoadPdf(MakePdf({{"0 0 1 rg 20 20 160 60 re f"}}));
    color->Color(std::make_shared<SolidColorBrush>(Color{255, 30, 30, 60}));
    text->Text(L"Stress \u05e9\u05dc\u05d5\u05dd \U0001F600");
    ink->LoadDataSet(InkObjectDataSet::CreateInstance(InkObjectMap::CreateInstance(), 0, Canvas));
    const std::shared_ptr<IDXLayer> layers[] = {
        color,
        movie,
        DXImageLayer::CreateInstance(transit, source, {0, 0, 0, 0}),
        DXPdfPageLayer::CreateInstance(transit, document, 0),
        text,
        DXInstantPathLayer::CreateInstance(transit, L"M 0,0 L 40,10 A 20,20 0 1 1 10,40 Z",
                                           DXPathLayout::CreateInstance({400, 300}, 120, NAN),
                                           {200, 240, 170, 40}, {255, 0, 0, 0}, 3, {4, 4, 4, 4}),
        DXInstantTextLayer::CreateInstance(transit, L"instant", L"DejaVu Sans", {400, 300}, 30, {},
                                           {0, 0, 400, 300}, White, TextAlignment::Right,
                                           VerticalAlignment::Bottom, {90, 0, 0, 0}),
        DXDebugLayer::CreateInstance(transit, {400, 300}),
        ink,
        replay,
    };
    // Keeps one id for each layer. RandomChange relies on this when it picks an index.
    for (const auto& layer : layers) ids.push_back(panel->AddLayer(layer));
  }

  // Makes one change, on the caller's thread. The pick runs from 0 to 13 while the cases end at
  // 10, so about 3 calls in 14 change nothing.
  void RandomChange(std::mt19937& random) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    const auto coordinate = [&] { return static_cast<float>(pick(400)); };
    switch (pick(14)) {
      case 0: color->IsPlaying(!color->IsPlaying()); break;
      case 9: movie->IsPlaying(!movie->IsPlaying()); break;
      case 10:
        // Positions run from 0 to 1.9 seconds. The test's sound lasts 1.5 seconds, so places
        // beyond its end are asked for too.
        movie->CurrentSeconds(pick(20) / 10.0);
        movie->IsSeeking(pick(2) == 0);
        break;
      case 1: text->FontSize(8 + pick(60)); break;
      case 2: text->Opacity(pick(11) / 10.0); break;
      case 3: {
        // Only the red part varies; the pen is taken for 1 and the marker for 0.
        const Color ink_color{static_cast<std::uint8_t>(pick(256)), 200, 40, 90};
        pick(2) ? ink->BeginPenStroke(ink_color, 8) : ink->BeginMarkerStroke(ink_color, 20);
        for (int point = 0; point < 8; ++point) {
          (void)ink->AddPoint({coordinate(), coordinate(), now += 8000}, 0);
        }
        // The stroke is begun, filled and ended within one change, so an undo or an erase from a
        // later change never meets a stroke in progress.
        ink->EndStroke();
        break;
      }
      // Picks of 1 and 2 undo and 0 redoes, so undoing is about twice as frequent.
      case 4: pick(3) ? ink->Undo() : ink->Redo(); break;
      case 5: ink->EraseAll(); break;
      case 6:
        // The kind is cast from 1, 2 or 3. The time comes from the counter shared with the ink
        // strokes, so it only moves forward.
        replay->AddPoint({L"p", DXTrajectoryPointKind{pick(3) + 1}, coordinate(), coordinate(),
                          now += 20000, 0.5, Red, 5, 30});
        break;
      case 7: {
        // Out of the table and back on top, with its device objects made anew.
        const std::size_t index = random() % ids.size();
        const auto layer =
            panel->ReplaceLayer(ids[index], std::make_shared<DXPlaceholderStandIn>());
        panel->RemoveLayer(ids[index]);
        ids[index] = panel->AddLayer(layer);
        break;
      }
      // The first two values are 1, 1.5, 2 or 2.5, each picked on its own; the third lies between
      // -399 and 0.
      case 8: panel->SetTransform(1 + pick(4) / 2.0F, 1 + pick(4) / 2.0F, -coordinate(), 0); break;
      default: break;
    }
  }

 private:
  // Takes a layer's place for a moment, and draws nothing.
  class DXPlaceholderStandIn final : public IDXLayer {
    void ReleaseDeviceResources() override {}
    void CreateDeviceResources() override {}
    void EnsureDeviceResources() override {}
    bool IsDirty(double) override { return false; }
    bool Update(DXDrawParams) override { return true; }
    void Draw() override {}
  };

  static constexpr Size Canvas{400, 300};

  // Members are initialised in the order of their declaration. The transit has to stand before the
  // layers, which are made with it.
  const std::shared_ptr<DXVSyncPanel> panel;
  const std::shared_ptr<DXResourceTransit> transit;
  const std::shared_ptr<DXVideoLayer> movie;
  const std::shared_ptr<DXColorLayer> color = DXColorLayer::CreateInstance(transit, {400, 300});
  const std::shared_ptr<DXTextLayer> text = DXTextLayer::CreateInstance(transit, {400, 300});
  const std::shared_ptr<DXInkLayer> ink =
      DXInkLayer::CreateInstance(transit, DXViewportOrder::CreateInstance(Canvas));
  const std::shared_ptr<DXTrajectoryPointerPlayer> replay =
      DXTrajectoryPointerPlayer::CreateInstance(transit, 0);
  std::vector<Guid> ids;
  // Time of the last point given to the ink or the replay. It grows with each point and is never
  // set back.
  std::uint64_t now = 0;
};

// A video clip with its sound, under a colour layer and an ink layer made by the host.
class StressClip final : public IDXMovieItem, public IDXMovieVideoItem {
 public:
  explicit StressClip(std::string video) : video(std::move(video)) {}

  double StartTime() override { return 0.3; }
  double EndTime() override { return 1.2; }
  bool HasAudioTrack() override { return false; }
  bool HasVideo() override { return true; }
  // Builds new layers at each call, from the transit and size passed in, so successive exports
  // share no layer even though they reuse the clip.
  std::shared_ptr<DXHostOperation<DXLayerList>> GetLayersAsync(
      std::shared_ptr<DXResourceTransit> transit, Size size) override {
    const auto ink = DXInkLayer::CreateInstance(transit, DXViewportOrder::CreateInstance(size));
    ink->LoadDataSet(InkObjectDataSet::CreateInstance(InkObjectMap::CreateInstance(), 0, size));
    ink->BeginLineStroke(Blue, 20);
    (void)ink->AddPoint({10, 10, 0}, 0);
    (void)ink->AddPoint({300, 200, 50000}, 0);
    // Ends the stroke before the layer is handed over, so the export gets finished ink.
    ink->EndStroke();
    const auto color =
        DXInstantColorLayer::CreateInstance(transit, {60, 255, 0, 0}, {8, 8}, {0, 0, 16, 16});
    return Completed(DXLayerList{color, ink});
  }
  double Volume() override { return 0.5; }
  bool IsMuted() override { return false; }
  std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> GetVideoFileAsync() override {
    // The type is spelled out because deduction would give an operation on StorageFile, not on the
    // interface that the signature asks for.
    return Completed<std::shared_ptr<IStorageFile>>(std::make_shared<StorageFile>(video));
  }

 private:
  // Wraps a value that is already there: the operation is completed before anyone can wait for it.
  template <class T>
  static std::shared_ptr<DXHostOperation<T>> Completed(T value) {
    auto operation = std::make_shared<DXHostOperation<T>>();
    operation->Complete(std::move(value));
    return operation;
  }

  const std::string video;
};

// Renders off screen and exports movies, over and over, until told to stop. Some exports are
// cancelled on the way.
class OffscreenWork {
 public:
  // Both threads start here, while the object is still being constructed. They take copies of the
  // paths, so they do not depend on the caller's strings.
  OffscreenWork(const std::string& image, const std::string& video)
      : renders([this, image] { Render(image); }), exports([this, video] { Export(video); }) {}
  // Destroying a thread that is still joinable ends the program, so the threads are joined even
  // when the test leaves early.
  ~OffscreenWork() { Finish(); }

  /// Lets the work in progress end, and waits for it.
  void Finish() {
    // The flag has to be set before the joins, or the loops would never end. A second call, as
    // from the destructor after the test's own, finds nothing joinable and returns.
    done = true;
    if (renders.joinable()) renders.join();
    if (exports.joinable()) exports.join();
  }
  int Renders() const { return renderCount; }
  int Movies() const { return movieCount; }

 private:
  void Export(const std::string& video) {
    const auto maker = DXMovieMaker::CreateInstance();
    maker->Add(std::make_shared<StressClip>(video));
    maker->Add(std::make_shared<StressClip>(video));
    // The same maker is used for each run, so an export that was cancelled must not spoil the one
    // after it.
    for (int run = 0; !done; ++run) {
      const auto action = maker->MakeMovieAsync(std::make_shared<InMemoryRandomAccessStream>());
      // Runs 2, 5, 8 and so on are cancelled right after their start.
      if (run % 3 == 2) action->Cancel();
      // Waits for the export to end. A cancelled run may raise, and an exception leaving the
      // thread would end the program, so it is turned into a code; only S_OK counts as a movie.
      if (ToHResult([&] { action->Get(); }) == S_OK) ++movieCount;
    }
  }

  void Render(const std::string& image) {
    const auto renderer = DXImageRenderer::CreateInstance(160, 90);
    const auto transit = renderer->GetResourceTransit();
    renderer->AddLayer(DXInstantImageLayer::CreateInstance(
        transit, DXImageSource::CreateFromStreamAsync(OpenFileStream(image))->Get(), White,
        {0, 0, 64, 48}));
    renderer->AddLayer(DXInstantTextLayer::CreateInstance(
        transit, L"beside", L"DejaVu Sans", {160, 90}, 20, {}, {0, 0, 160, 90}, Black,
        TextAlignment::Center, VerticalAlignment::Center, {0, 0, 0, 0}));
    // The size goes from 1 to 200 and starts over, so the picture varies between 11 x 6 and 210 x
    // 205.
    for (int size = 1; !done; size = size % 200 + 1) {
      renderer->Resize(size + 10, size + 5);
      // Nothing catches an exception here: a render that fails ends the program and cannot pass
      // unnoticed.
      renderer->SaveAsPng(std::make_shared<InMemoryRandomAccessStream>());
      ++renderCount;
    }
  }

  // The flag and the counters are declared before the threads, so they are initialised by the time
  // a thread first uses them.
  std::atomic<bool> done = false;
  std::atomic<int> renderCount = 0;
  std::atomic<int> movieCount = 0;
  std::thread renders;
  std::thread exports;
};

TEST(SystemStress, EveryLayerSurvivesRandomChangesBesideOffscreenWork) {
  const TempFolder folder;
  const std::string image = folder / "image.jpg";
  Shell("convert -size 64x48 plasma:fractal -seed 3 " + image);
  static const auto setup = DXSetup::GetInstance();
  const std::string video =
      MakeVideo(folder / "video.mp4", {.frames = 45, .sound = Tone{.seconds = 1.5}.Source()});
  const auto display = std::make_shared<HeadlessDisplay>(Size{400, 300}, 1, 500);
  const auto panel = DXVSyncPanel::CreateInstance();
  panel->VideoSupporting(true);
  Scene scene(panel, image, video);
  panel->Parent(display);

  // A fixed seed repeats the same sequence of choices. How far a run gets in it, and how the
  // threads interleave, still differs.
  std::mt19937 random(11);
  // Declared after the folder, the panel and the scene, so its threads are joined before any of
  // these is destroyed.
  OffscreenWork offscreen(image, video);
  const auto start = Clock::now();
  const auto runTime = RunTime();
  auto nextReport = start + std::chrono::seconds(30);
  while (Clock::now() < start + runTime) {
    // Runs shorter than a minute print nothing; longer ones report every 30 seconds.
    if (runTime >= std::chrono::minutes(1) && Clock::now() >= nextReport) {
      ReportUsage(Clock::now() - start);
      nextReport += std::chrono::seconds(30);
    }
    // Values 0 to 5 act as the host or the system would, with resizing, hiding, suspending or
    // losing the devices. The other 10 of 16 change the scene.
    switch (random() % 16) {
      case 0:
        display->LayoutSize({float(100 + random() % 400), float(100 + random() % 300)});
        break;
      case 1: panel->Visibility(random() % 3 ? Visibility::Visible : Visibility::Collapsed); break;
      case 2: Application::Current().Suspending().Raise(); break;
      case 3: Application::Current().Resuming().Raise(); break;
      case 4: platform::testing::RemoveDevices(); break;
      // The condition never holds, so this simply lets the dispatcher work for two milliseconds.
      case 5: (void)panel->Dispatcher().RunUntil([] { return false; }, 2ms); break;
      default: scene.RandomChange(random); break;
    }
  }

  // The random changes may have left the panel hidden, suspended, shifted or at another size. All
  // of that is undone before a picture is asked for.
  panel->Visibility(Visibility::Visible);
  panel->SetTransform(1, 1, 0, 0);
  Application::Current().Resuming().Raise();
  display->LayoutSize({400, 300});
  EXPECT_TRUE(panel->Dispatcher().RunUntil(
      [&] {
        // The latest frame may be missing or date from an earlier size, so the wait goes on until
        // one is 400 wide and has content.
        const Frame frame = display->LatestFrame();
        return frame.pixels && frame.pixels->Size().width == 400 &&
               Picture(*frame.pixels).BoundsOfContent().Width > 0;
      },
      60s));
  // Joining first lets the render and the export in progress end and be counted.
  offscreen.Finish();
  EXPECT_GT(offscreen.Renders(), 0);
  EXPECT_GT(offscreen.Movies(), 0);
  panel->Parent(nullptr);
}

}  // namespace
}  // namespace VemraDX::test
