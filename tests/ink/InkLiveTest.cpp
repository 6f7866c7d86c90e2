// What a layer shows while a stroke is drawn on it, pass by pass, against what a layer made afresh
// from the same ink shows.

#include <array>
#include <chrono>
#include <functional>
#include <numbers>
#include <random>
#include <thread>

#include "ink/InkSupport.h"
#include "support/TestPanel.h"

namespace VemraDX::test {
namespace {

enum class Tool { Pen, Brush, Line, Marker, Eraser };
enum class Place { Offscreen, Panel };
/// What happens half way through the stroke. The other cache is the view cache when the base
/// cache is in use, and the other way round. Wild points are not a number or far off any canvas.
enum class Meanwhile { Nothing, LoadAppends, OtherCachePass, WildPoints };

constexpr float OtherZoom = 2.5F;
constexpr std::uint8_t Opaque = 255;
constexpr std::uint8_t Translucent = 140;

/// Where a layer is shown. Only a panel has a view to zoom, pan and move.
class Holder {
 public:
  virtual ~Holder() = default;
  virtual std::shared_ptr<DXResourceTransit> Transit() const = 0;
  virtual void Add(const std::shared_ptr<IDXLayer>& layer) = 0;
  /// Zoomed about the corner and panned towards the middle; `moving` sets the interaction flag.
  virtual void View(float zoom, bool moving) = 0;
  virtual Picture Render() = 0;
};

class Offscreen final : public Holder {
 public:
  std::shared_ptr<DXResourceTransit> Transit() const override {
    return renderer->GetResourceTransit();
  }
  void Add(const std::shared_ptr<IDXLayer>& layer) override { renderer->AddLayer(layer); }
  void View(float zoom, bool moving) override {
    if (zoom != 1 || moving) throw std::logic_error("An offscreen renderer has no view");
  }
  Picture Render() override { return Picture::Of(*renderer); }

 private:
  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(200, 100);
};

/// Each render is one vertical blank, given by hand. `scale` pixels make a DIP.
class OnPanel final : public Holder {
 public:
  explicit OnPanel(float scale = 1) : screen({200, 100}, scale) {
    screen.panel->TransformOrigin({0, 0});
    screen.Load();
  }
  std::shared_ptr<DXResourceTransit> Transit() const override { return screen.transit; }
  void Add(const std::shared_ptr<IDXLayer>& layer) override { screen.panel->AddLayer(layer); }
  void View(float zoom, bool moving) override {
    if (moving != interacting) {
      // Ending would settle by the clock.
      if (!moving) throw std::logic_error("The test's view does not settle");
      screen.panel->BeginInteraction();
      interacting = true;
    }
    const float pan = -(zoom - 1) * 60;
    screen.panel->SetTransform(zoom, zoom, pan, pan);
  }
  Picture Render() override {
    screen.Step();
    return screen.Shown();
  }

  TestPanel screen;

 private:
  bool interacting = false;
};

std::unique_ptr<Holder> MakeHolder(Place place) {
  if (place == Place::Offscreen) return std::make_unique<Offscreen>();
  return std::make_unique<OnPanel>();
}

struct LiveCase {
  Tool tool;
  std::uint8_t alpha;
  Store::Answer answer;
  Place place;
  float zoom;
  bool moving;
  Meanwhile meanwhile;
};

std::vector<LiveCase> AllCases() {
  std::vector<LiveCase> cases;
  for (const Tool tool : {Tool::Pen, Tool::Brush, Tool::Line, Tool::Marker, Tool::Eraser}) {
    for (const std::uint8_t alpha : {Opaque, Translucent}) {
      if (tool == Tool::Eraser && alpha != Opaque) continue;
      for (const Store::Answer answer : {Store::Accept, Store::Decline}) {
        cases.push_back({tool, alpha, answer, Place::Offscreen, 1, false, Meanwhile::Nothing});
        cases.push_back({tool, alpha, answer, Place::Offscreen, 1, false, Meanwhile::LoadAppends});
        cases.push_back({tool, alpha, answer, Place::Offscreen, 1, false, Meanwhile::WildPoints});
        for (const float zoom : {1.0F, OtherZoom}) {
          for (const bool moving : {false, true}) {
            for (const Meanwhile meanwhile :
                 {Meanwhile::Nothing, Meanwhile::LoadAppends, Meanwhile::OtherCachePass}) {
              // A moving view keeps to the base cache.
              if (moving && meanwhile == Meanwhile::OtherCachePass) continue;
              cases.push_back({tool, alpha, answer, Place::Panel, zoom, moving, meanwhile});
            }
          }
        }
      }
    }
  }
  return cases;
}

std::string NameOf(const ::testing::TestParamInfo<LiveCase>& info) {
  const LiveCase& c = info.param;
  static constexpr const char* tools[] = {"Pen", "Brush", "Line", "Marker", "Eraser"};
  static constexpr const char* meanwhile[] = {"", "_LoadAppends", "_OtherCachePass", "_WildPoints"};
  std::string name = tools[static_cast<int>(c.tool)];
  name += c.alpha == Opaque ? "_Opaque" : "_Translucent";
  name += c.answer == Store::Accept ? "_Accepted" : "_Pending";
  name += c.place == Place::Offscreen ? "_Offscreen" : "_Panel";
  if (c.zoom != 1) name += "_Zoomed";
  if (c.moving) name += "_Moving";
  return name + meanwhile[static_cast<int>(c.meanwhile)];
}

/// Ink that the stroke crosses: a base object, an opaque and a translucent line.
std::shared_ptr<IInkObjectDataSet> EarlierInk() {
  return DataSet({.base = {Line(Blue, {{200, 150}, {1300, 650}}, 70)},
                  .objects = {Line(Green, {{200, 600}, {1300, 150}}, 50),
                              Line({128, 0, 0, 0}, {{700, 80}, {820, 700}}, 90)}});
}

std::shared_ptr<IInkObjectDataSet> AppendedInk() {
  return DataSet({.objects = {Line({255, 250, 200, 0}, {{300, 380}, {1250, 420}}, 40)}});
}

/// A figure of eight that crosses itself and the earlier ink, in the target's DIPs.
Path StrokePath() {
  Path path;
  constexpr int count = 40;
  for (int i = 0; i < count; ++i) {
    const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / (count - 4);
    path.push_back({100 + 55 * std::sin(t), 52 + 28 * std::sin(2 * t)});
  }
  return path;
}

void Begin(DXInkLayer& ink, const LiveCase& c) {
  const Color color{c.alpha, 200, 30, 60};
  switch (c.tool) {
    case Tool::Pen: return ink.BeginPenStroke(color, 20);
    case Tool::Brush: return ink.BeginBrushStroke(color, 120);
    case Tool::Line: return ink.BeginLineStroke(color, 60);
    case Tool::Marker: return ink.BeginMarkerStroke(color, 80);
    case Tool::Eraser: return ink.BeginEraserStroke(90);
  }
}

class LiveInk : public ::testing::TestWithParam<LiveCase> {
 protected:
  LiveInk() : holder(MakeHolder(GetParam().place)), live(holder->Transit()) {
    live.ink->LoadDataSet(EarlierInk());
    store->answer = GetParam().answer;
    live.ink->SetDataSource(store);
    holder->Add(live.ink);
    holder->View(GetParam().zoom, GetParam().moving);
    before = holder->Render();
  }

  /// The same ink with the same points given at once, so that the stroke is drawn in one piece.
  Picture InOnePiece(const Path& path) const {
    const LiveCase& c = GetParam();
    const auto other = MakeHolder(c.place);
    TestInk ink(other->Transit());
    ink.ink->LoadDataSet(EarlierInk());
    if (c.meanwhile == Meanwhile::LoadAppends) ink.ink->LoadDataSet(AppendedInk());
    other->Add(ink.ink);
    other->View(c.zoom, c.moving);
    Begin(*ink.ink, c);
    ink.Move(path);
    return other->Render();
  }

  /// A new layer with the live layer's ink, drawn in one pass under the same view.
  Picture Fresh() const {
    const auto other = MakeHolder(GetParam().place);
    TestInk fresh(other->Transit());
    fresh.ink->LoadDataSet(live.ink->GetDataSet());
    other->View(GetParam().zoom, GetParam().moving);
    other->Add(fresh.ink);
    return other->Render();
  }

  void HalfWay() {
    const LiveCase& c = GetParam();
    if (c.meanwhile == Meanwhile::LoadAppends) live.ink->LoadDataSet(AppendedInk());
    if (c.meanwhile == Meanwhile::WildPoints) {
      // Between two points of the path, at times that none of them has.
      std::uint64_t at = UINT64_MAX;
      for (const D2D_POINT_2F& wild :
           Path{{NAN, 50}, {100, INFINITY}, {1e30F, 1e30F}, {-1e9F, 0}}) {
        live.ink->AddPoint({wild.x, wild.y, at--}, 0);
      }
      holder->Render();
    }
    if (c.meanwhile == Meanwhile::OtherCachePass) {
      holder->View(c.zoom == 1 ? OtherZoom : 1, false);
      holder->Render();
      holder->View(c.zoom, false);
    }
  }

  const std::shared_ptr<Store> store = std::make_shared<Store>();
  const std::unique_ptr<Holder> holder;
  TestInk live;
  std::optional<Picture> before;
};

TEST_P(LiveInk, DrawnPassByPassEndsAsAFreshLayerDrawsIt) {
  const LiveCase& c = GetParam();
  const Path path = StrokePath();
  Begin(*live.ink, GetParam());
  for (std::size_t i = 0; i < path.size(); ++i) {
    live.Move({path[i]});
    if (i == path.size() / 2) HalfWay();
    holder->Render();
  }
  // Where its pieces join, no edge has been drawn twice: that would change an edge's alpha a into
  // 1 - (1 - a)^2, by up to 64 levels, along every joint. What remains comes from the rasteriser,
  // whose rounding in a row of pixels depends on the other shapes in that row, and stays below a
  // fifteenth of full coverage.
  const Picture inProgress = holder->Render();
  const Picture onePiece = InOnePiece(path);
  EXPECT_TRUE(LooksLike(inProgress, onePiece, 17)) << "in progress";
  EXPECT_TRUE(LooksLike(inProgress, onePiece, 1, 120)) << "in progress";

  live.ink->EndStroke();
  const Picture ended = holder->Render();
  EXPECT_TRUE(LooksLike(ended, Fresh(), 1)) << "ended";
  // A finished pen or brush stroke has the shapes that it had in progress, and opaque ink hides
  // the same. Only a moving view, which stretches the cache, softens it.
  const bool sameShapes = (c.tool == Tool::Pen || c.tool == Tool::Brush) && c.alpha == Opaque;
  if (sameShapes && !c.moving) {
    EXPECT_TRUE(LooksLike(inProgress, ended, 17)) << "in progress and ended";
    EXPECT_TRUE(LooksLike(inProgress, ended, 1, 120)) << "in progress and ended";
  }
  EXPECT_EQ(store->lastCall.second, Ids{live.Content().back()->Id()});
  EXPECT_FALSE(LooksLike(ended, *before, 2, 200)) << "The stroke does not show";
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LiveInk, ::testing::ValuesIn(AllCases()), NameOf);

/// The layer's opacity fades its picture as a whole: a stroke in progress over earlier ink hides
/// that ink as it will once it has ended, and as it does at full opacity.
TEST(LiveInkOpacity, FadesTheWholePictureWhileAStrokeIsInProgress) {
  for (const Tool tool : {Tool::Pen, Tool::Brush, Tool::Line, Tool::Marker, Tool::Eraser}) {
    for (const std::uint8_t alpha : {Opaque, Translucent}) {
      Offscreen holder;
      TestInk live(holder.Transit());
      live.ink->LoadDataSet(EarlierInk());
      holder.Add(live.ink);
      Begin(*live.ink, {tool, alpha});
      for (const D2D_POINT_2F& point : StrokePath()) {
        live.Move({point});
        holder.Render();
      }
      const Picture whole = holder.Render();
      live.ink->Opacity(0.5);
      const Picture faded = holder.Render();
      int wrong = 0;
      for (int i = 0; i < 200 * 100; ++i) {
        const Color full = whole.At(i % 200, i / 200);
        const auto half = [](std::uint8_t channel) {
          return static_cast<std::uint8_t>((channel + 1) / 2);
        };
        const Color expected{half(full.A), half(full.R), half(full.G), half(full.B)};
        wrong += IsNear(faded.At(i % 200, i / 200), expected, 1) ? 0 : 1;
      }
      EXPECT_EQ(wrong, 0) << "tool " << static_cast<int>(tool) << ", alpha " << int{alpha};
    }
  }
}

using MakeHolderFn = std::function<std::unique_ptr<Holder>()>;

/// What a layer shows with a stroke along the path drawn pass by pass, and with the whole path
/// given at once, over the earlier ink when asked.
std::pair<Picture, Picture> LiveAndOnePiece(const MakeHolderFn& makeHolder,
                                            const std::function<void(DXInkLayer&)>& begin,
                                            const Path& path, bool overEarlierInk = true) {
  const auto holder = makeHolder();
  TestInk live(holder->Transit());
  if (overEarlierInk) live.ink->LoadDataSet(EarlierInk());
  holder->Add(live.ink);
  begin(*live.ink);
  for (const D2D_POINT_2F& point : path) {
    live.Move({point});
    holder->Render();
  }
  const Picture inProgress = holder->Render();

  const auto other = makeHolder();
  TestInk onePiece(other->Transit());
  if (overEarlierInk) onePiece.ink->LoadDataSet(EarlierInk());
  other->Add(onePiece.ink);
  begin(*onePiece.ink);
  onePiece.Move(path);
  return {inProgress, other->Render()};
}

/// Back and forth over one spot for long, as when shading it, so that the stroke covers most of
/// its own earlier segments many times over.
Path ShadingPath(int count) {
  Path path;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<float>(i);
    path.push_back({100 + 22 * std::sin(at * 0.9F), 50 + 16 * std::sin(at * 0.23F)});
  }
  return path;
}

/// A long stroke in progress over one spot still shows what the same stroke drawn in one piece
/// shows, however often its pieces went over the same pixels, also on a screen with two pixels to
/// a DIP, where a line is twice as many pixels wide.
TEST(LiveInkShading, ALongStrokeOverOneSpotShowsWhatOnePieceShows) {
  const Path path = ShadingPath(1500);
  const MakeHolderFn holders[] = {
      [] { return std::make_unique<Offscreen>(); },
      [] { return std::make_unique<OnPanel>(2.0F); },
  };
  for (const auto& makeHolder : holders) {
    for (const Tool tool : {Tool::Line, Tool::Marker, Tool::Eraser}) {
      SCOPED_TRACE(::testing::Message() << "tool " << static_cast<int>(tool));
      const auto [inProgress, expected] = LiveAndOnePiece(
          makeHolder,
          [tool](DXInkLayer& ink) {
            Begin(ink, {tool, Opaque});
          },
          path);
      EXPECT_TRUE(LooksLike(inProgress, expected, 17));
      EXPECT_TRUE(LooksLike(inProgress, expected, 1, 120));
    }
  }
}

/// A thin line flicked through one spot in long straight strokes, turning a little each time, until
/// the spot is solid ink and its rim is made of many ends.
Path FlickingPath(int count) {
  Path path;
  for (int i = 0; i < count; ++i) {
    const float turn = static_cast<float>(i / 4) * 0.7F;
    const float along = std::array{1.0F, 0.0F, -1.0F, 0.0F}[i % 4] * 45;
    path.push_back({100 + along * std::cos(turn), 50 + along * std::sin(turn)});
  }
  return path;
}

/// Where so many thin segments cross that no one of them covers a pixel, what the live layer fills
/// as wholly ink must be so in one drawing of the whole stroke too.
TEST(LiveInkShading, AThinLineOverOneSpotShowsWhatOnePieceShows) {
  const Path path = FlickingPath(1200);
  struct Case {
    float width;
    float zoom;
  };
  // Zoomed out, a wider line is as thin on the screen.
  for (const auto [width, zoom] :
       {Case{1, 1}, Case{1.5F, 1}, Case{2, 1}, Case{2.5F, 1}, Case{4, 1}, Case{4, 0.4F}}) {
    SCOPED_TRACE(::testing::Message() << "width " << width << " at zoom " << zoom);
    const auto [inProgress, expected] = LiveAndOnePiece(
        [zoom]() -> std::unique_ptr<Holder> {
          if (zoom == 1) return std::make_unique<Offscreen>();
          auto panel = std::make_unique<OnPanel>();
          panel->View(zoom, false);
          return panel;
        },
        [width](DXInkLayer& ink) {
          ink.BeginLineStroke({255, 200, 30, 60}, width);
        },
        path, false);
    EXPECT_TRUE(LooksLike(inProgress, expected, 17));
    EXPECT_TRUE(LooksLike(inProgress, expected, 1, 120));
  }
}

/// Each new point lies thousands of pixels beyond the other side of the target, so that every piece
/// crosses it from far away. Where the long edges cross a row of pixels, the rasteriser rounds them
/// a little differently in each drawing, in many pixels; a piece missing or drawn twice would
/// differ by far more.
/// The stroke begins far beyond the view, which then pans to it: what the layer noted of the first
/// half, about the old view only, must not stand for what lies about the new one.
TEST(LiveInkJumps, APanFarAwayMidStrokeShowsWhatOnePieceShows) {
  Path first;
  Path second;
  for (int i = 0; i < 20; ++i) {
    const auto at = static_cast<float>(i);
    first.push_back({600 + 5 * at, 50 + 40 * std::sin(at * 1.3F)});
    second.push_back({650 + 40 * std::sin(at * 0.9F), 10 + 4 * at});
  }
  const auto begin = [](DXInkLayer& ink) { ink.BeginLineStroke({Translucent, 200, 30, 60}, 8); };
  const auto panTo = [](OnPanel& holder) { holder.screen.panel->SetTransform(1, 1, -550, 0); };

  OnPanel shown;
  TestInk live(shown.Transit());
  shown.Add(live.ink);
  begin(*live.ink);
  for (const D2D_POINT_2F& point : first) {
    live.Move({point});
    shown.Render();
  }
  panTo(shown);
  for (const D2D_POINT_2F& point : second) {
    shown.Render();
    live.Move({point});
  }
  const Picture inProgress = shown.Render();

  OnPanel other;
  TestInk onePiece(other.Transit());
  other.Add(onePiece.ink);
  panTo(other);
  begin(*onePiece.ink);
  Path whole = first;
  whole.insert(whole.end(), second.begin(), second.end());
  onePiece.Move(whole);
  EXPECT_TRUE(LooksLike(inProgress, other.Render(), 17));
}

TEST(LiveInkJumps, PiecesFromFarAwayShowWhatOnePieceShows) {
  Path path;
  for (int i = 0; i < 24; ++i) {
    const auto at = static_cast<float>(i);
    path.push_back({i % 2 == 0 ? -3000.0F : 3200.0F, 50 + 45 * std::sin(at * 1.3F)});
  }
  // Also where a DIP has two pixels, and zoomed in.
  const MakeHolderFn holders[] = {
      [] { return std::make_unique<Offscreen>(); },
      [] {
        auto panel = std::make_unique<OnPanel>(2.0F);
        panel->View(OtherZoom, false);
        return panel;
      },
  };
  for (const auto& makeHolder : holders) {
    for (const Tool tool : {Tool::Line, Tool::Marker, Tool::Eraser}) {
      for (const float width : {8.0F, 150.0F}) {
        SCOPED_TRACE(::testing::Message()
                     << "tool " << static_cast<int>(tool) << ", width " << width);
        const auto begin = [tool, width](DXInkLayer& ink) {
          if (tool == Tool::Line) ink.BeginLineStroke({Translucent, 200, 30, 60}, width);
          if (tool == Tool::Marker) ink.BeginMarkerStroke({Opaque, 200, 30, 60}, width);
          if (tool == Tool::Eraser) ink.BeginEraserStroke(width);
        };
        const auto [inProgress, onePiece] = LiveAndOnePiece(makeHolder, begin, path);
        EXPECT_TRUE(LooksLike(inProgress, onePiece, 17));
      }
    }
  }
}

/// A line without width shows nothing, however long it goes over the same spot.
TEST(LiveInkShading, ALineWithoutWidthShowsNothing) {
  Offscreen holder;
  TestInk live(holder.Transit());
  live.ink->LoadDataSet(EarlierInk());
  holder.Add(live.ink);
  const Picture before = holder.Render();
  live.ink->BeginLineStroke({255, 200, 30, 60}, -60);
  for (const D2D_POINT_2F& point : ShadingPath(300)) {
    live.Move({point});
    holder.Render();
  }
  EXPECT_TRUE(LooksLike(holder.Render(), before, 0));
}

/// Edits ink on the test's thread while the panel's loop draws it on its own, at every vertical
/// blank that another thread gives as fast as it can.
class Scribbler {
 public:
  explicit Scribbler(unsigned seed) : random(seed) {
    live.ink->LoadDataSet(EarlierInk());
    live.ink->SetDataSource(store);
    screen.Add(live.ink);
  }

  void RunFor(std::chrono::steady_clock::duration duration) {
    const std::jthread blanks([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        screen.screen.display->Tick();
        std::this_thread::yield();
      }
    });
    for (const auto end = std::chrono::steady_clock::now() + duration;
         std::chrono::steady_clock::now() < end;) {
      store->answer = static_cast<Store::Answer>(Pick(7) / 3);
      const HRESULT result = ToHResult([&] { Pick(3) == 0 ? Edit() : Scribble(); });
      ASSERT_TRUE(result == S_OK || result == E_ACCESSDENIED) << result;
      screen.screen.panel->Dispatcher().ProcessEvents();
    }
    store->answer = Store::Decline;
    live.ink->EndStroke();
  }

  Picture Shown() { return screen.Render(); }

  Picture Fresh() const {
    OnPanel other;
    TestInk fresh(other.Transit());
    fresh.ink->LoadDataSet(live.ink->GetDataSet());
    fresh.ink->Opacity(live.ink->Opacity());
    other.View(zoom, moving);
    other.Add(fresh.ink);
    return other.Render();
  }

 private:
  int Pick(int count) { return static_cast<int>(random() % count); }
  float PickFloat(int count) { return static_cast<float>(Pick(count)); }

  void Scribble() {
    LiveCase how{static_cast<Tool>(Pick(5)), Pick(2) ? Opaque : Translucent};
    Begin(*live.ink, how);
    for (int i = Pick(30); i > 0; --i) {
      live.Move({{PickFloat(200), PickFloat(100)}});
      if (Pick(8) == 0) Edit();
    }
    if (Pick(4) > 0) live.ink->EndStroke();
  }

  void Edit() {
    switch (Pick(6)) {
      case 0: return live.ink->Undo();
      case 1: return live.ink->Redo();
      case 2: return Pick(4) == 0 ? live.ink->EraseAll() : live.ink->Undo();
      case 3: return Load();
      case 4: {
        zoom = std::array{1.0F, 1.5F, OtherZoom, 4.0F}[Pick(4)];
        moving = moving || Pick(40) == 0;
        return screen.View(zoom, moving);
      }
      default: return Pick(2) ? live.ink->Opacity(Pick(2) ? 1 : 0.5) : live.ink->EndStroke();
    }
  }

  void Load() {
    const Strokes known = live.Content();
    DataSetContent content;
    for (int i = Pick(3); i > 0; --i) {
      if (known.empty() || Pick(2) == 0) {
        const auto somewhere = [&] { return D2D_POINT_2F{PickFloat(1536), PickFloat(768)}; };
        content.objects.push_back(Line({255, 0, 90, 0}, {somewhere(), somewhere()}, 40));
      } else {
        const Stroke& stroke = known[Pick(static_cast<int>(known.size()))];
        (Pick(3) == 0 ? content.removed.push_back(stroke->Id())
                      : content.objects.push_back(Restored(stroke)));
      }
    }
    live.ink->LoadDataSet(DataSet(content));
  }

  std::mt19937 random;
  OnPanel screen;
  TestInk live{screen.Transit()};
  const std::shared_ptr<Store> store = std::make_shared<Store>();
  float zoom = 1;
  bool moving = false;
};

TEST(InkBesidePasses, EditsOnTwoThreadsEndAsAFreshLayerDrawsThem) {
  for (unsigned run = 0; run < 3; ++run) {
    Scribbler scribbler(run);
    scribbler.RunFor(std::chrono::seconds(1));
    EXPECT_TRUE(LooksLike(scribbler.Shown(), scribbler.Fresh(), 1)) << "in run " << run;
  }
}

struct ViewChange {
  int atPoint;
  float scaleX, scaleY, panX, panY;
};

struct ViewsMidStroke {
  const char* name;
  float width;
  std::function<void(DXInkLayer&, float)> begin;
  std::vector<ViewChange> views;
  float scale = 1;
};

/// The view pans, zooms and mirrors while long pieces cross what was drawn under another view, and
/// points lie far beyond it: the live picture is what one piece under the last view shows.
TEST(LiveInkJumps, PansZoomsAndMirrorsMidStrokeShowWhatOnePieceShows) {
  const auto line = [](DXInkLayer& ink, float width) {
    ink.BeginLineStroke({Translucent, 200, 30, 60}, width);
  };
  const std::vector<ViewChange> drift = {{0, 1, 1, 0, 0},
                                         {40, 1, 1, -100, 0},
                                         {50, 1, 1, -250, 0},
                                         {60, 1, 1, -120, 0},
                                         {70, 1, 1, 100, 20}};
  const auto marker = [](DXInkLayer& ink, float width) {
    ink.BeginMarkerStroke({Translucent, 200, 30, 60}, width);
  };
  const std::vector<ViewsMidStroke> cases = {
      {"thin line", 1, line, drift},
      {"wide line, far pans",
       200,
       line,
       {{0, 1, 1, 0, 0}, {10, 1, 1, -400, 0}, {20, 1, 1, 0, 0}, {30, 1, 1, -200, 0}}},
      {"wide marker", 200, marker, drift},
      {"marker, pans back", 80, marker, {{0, 1, 1, 0, 0}, {10, 1, 1, -150, 0}, {20, 1, 1, -75, 0}}},
      {"eraser", 30, [](DXInkLayer& ink, float width) { ink.BeginEraserStroke(width); }, drift},
      {"zoomed in and out",
       30,
       line,
       {{0, 1, 1, 0, 0},
        {10, 1.2F, 1.2F, -20, 0},
        {20, 0.5F, 0.5F, 0, 0},
        {30, 1.1F, 1.1F, -50, 0}}},
      {"mirrored", 10, line, {{0, 1, -1, 0, 100}, {20, 1, -1, 0, 130}}},
      {"mirrored and zoomed",
       20,
       line,
       {{0, -1, 1, 200, 0},
        {40, -1.2F, 1.2F, 300, 0},
        {50, -0.9F, 0.9F, 100, 0},
        {60, -1, -1, 150, 100}}},
      {"at twice the density",
       20,
       line,
       {{0, 1, 1, 0, 0}, {40, 1, 1, -100, 0}, {50, 1, 1, -250, 0}, {60, 1.1F, 1.1F, -120, 0}},
       2},
  };
  Path path;
  for (int i = 0; i < 40; ++i) {
    const auto at = static_cast<float>(i);
    path.push_back({50 + 12 * at + 30 * std::sin(at), 50 + 40 * std::sin(at * 0.7F)});
  }
  for (int i = 0; i < 40; ++i) {
    const auto at = static_cast<float>(i);
    path.push_back({(i % 2 == 0 ? -150.0F : 550.0F) + 3 * at, 50 + 45 * std::sin(at * 2.3F)});
  }
  path.insert(path.end(),
              {{5000, -3000}, {300, 60}, {3e6F, 60}, {100, 40}, {120, -2e6F}, {90, 70}});
  for (const auto& [name, width, begin, views, scale] : cases) {
    OnPanel shown(scale);
    TestInk live(shown.Transit());
    shown.Add(live.ink);
    begin(*live.ink, width);
    for (std::size_t i = 0; i < path.size(); ++i) {
      for (const auto& [at, scaleX, scaleY, panX, panY] : views) {
        if (std::size_t(at) == i) shown.screen.panel->SetTransform(scaleX, scaleY, panX, panY);
      }
      live.Move({path[i]});
      shown.Render();
    }
    const Picture inProgress = shown.Render();

    OnPanel other(scale);
    TestInk onePiece(other.Transit());
    other.Add(onePiece.ink);
    const ViewChange& last = views.back();
    other.screen.panel->SetTransform(last.scaleX, last.scaleY, last.panX, last.panY);
    begin(*onePiece.ink, width);
    onePiece.Move(path);
    EXPECT_TRUE(LooksLike(inProgress, other.Render(), 17)) << name;
  }
}

}  // namespace
}  // namespace VemraDX::test
