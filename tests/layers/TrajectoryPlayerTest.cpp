/*
 * Feeds recorded pointer points to a player layer, renders passes at chosen times and checks the
 * pixels. Spots, ripples and trails are tested for when they appear, how they shrink or fade and
 * when the player asks for a redraw. Passes change the player's state, so their order and times
 * are part of each test. Long trails are compared with a reference that fills the same capsules in
 * one path, allowing for small differences at the edges. The last tests place the player over
 * other layers and on a live panel.
 */
#include "vemra/layers/DXTrajectoryPointerPlayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "support/Expect.h"
#include "support/RecordingLayer.h"
#include "support/TestPanel.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/TrajectoryShapes.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace VemraDX::test {
namespace {

using enum DXTrajectoryPointKind;

class TrajectoryPlayer : public ::testing::Test {
 protected:
  // A test names only the fields it cares about, and must name them in this order, as designated
  // initialisers require. Times are in seconds.
  struct Input {
    DXTrajectoryPointKind kind = Spot;
    float x = 50;
    float y = 50;
    double recordedAt = 0;
    double duration = 100;
    std::wstring pointer = L"a";
    Color color = Red;
    double radius = 5;
  };

  TrajectoryPlayer() { renderer->AddLayer(player); }

  void Add(const Input& in) {
    // Timestamps are whole microseconds: 0.25 becomes 1000250000. Rounding keeps a fraction that
    // is inexact in binary from falling one short.
    const auto timestamp = static_cast<std::uint64_t>(std::llround((1000 + in.recordedAt) * 1e6));
    player->AddPoint(
        {in.pointer, in.kind, in.x, in.y, timestamp, in.duration, in.color, in.radius, 37});
  }

  // Each call is a real pass that takes up waiting points and ages the marks, so calls cannot be
  // added or reordered freely.
  Picture At(double seconds) { return Picture::Of(*renderer, seconds); }

  // How far to the right the marks reach.
  float ReachAt(double seconds) { return At(seconds).BoundsOfContent().Right(); }

  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(200, 100);
  const std::shared_ptr<DXTrajectoryPointerPlayer> player =
      DXTrajectoryPointerPlayer::CreateInstance(renderer->GetResourceTransit(), 0);
};

// Leaves a transform for the layers above, as a layer that follows the view would.
class Placing final : public IDXLayer {
 public:
  explicit Placing(const std::shared_ptr<DXResourceTransit>& transit)
      : resources(ResourcesOf(transit)) {}

  void MoveTo(const Matrix3x2F& to) {
    matrix = to;
    // Without this the renderer would have no sign from this layer that the placement changed.
    moved = true;
  }
  const Matrix3x2F& Matrix() const { return matrix; }

  void ReleaseDeviceResources() override {}
  void CreateDeviceResources() override {}
  void EnsureDeviceResources() override {}
  // Reports a move once and forgets it, so a placement that stands still causes no further
  // redraws.
  bool IsDirty(double) override { return std::exchange(moved, false); }
  bool Update(DXDrawParams) override { return true; }
  // The transform is deliberately left set on the shared context, where the layers drawn next find
  // it.
  void Draw() override { resources->GetDeviceContext().SetTransform(matrix); }

 private:
  const std::shared_ptr<IDXResources> resources;
  Matrix3x2F matrix;
  bool moved = false;
};

// A trail that is replayed one point a pass over a placing layer, and the same capsules filled as
// one path, as the trail was drawn before it was kept in a mask.
struct TrailScene {
  // Half transparent, so that a place filled twice would come out heavier than 128.
  static constexpr Color Colour{128, 255, 0, 0};

  TrailScene() {
    // The placing layer goes in first because its transform must be set before the player draws.
    renderer->AddLayer(placing);
    renderer->AddLayer(player);
  }

  void Add(D2D_POINT_2F at) {
    // The life span of 1e6 seconds keeps the trail from fading however many passes a test makes.
    player->AddPoint({L"a", Trail, at.x, at.y, 0, 1e6, Colour, 5});
    discs.push_back({at, 5});
    // A pass after each point makes the trail grow piece by piece, which is the case that the
    // comparison is for.
    renderer->Render(time += 0.01);
  }

  Picture Shown() { return Picture::Of(*renderer, time += 0.01); }

  Picture Capsules() const {
    // Renders once more at the same time, only to learn the present size of the target, which a
    // test may have changed.
    const SizeU size = renderer->Render(time)->GetSize();
    const auto bitmap = IWICImagingFactory().CreateBitmap(size);
    const auto factory = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED);
    const auto context = factory->CreateWicBitmapRenderTarget(*bitmap);
    DrawScope drawing(*context);
    context->SetTransform(placing->Matrix());
    // One path in one fill, so overlapping capsules are not blended with each other.
    context->FillGeometry(*BuildStraightChain(*factory, discs),
                          ID2D1SolidColorBrush(ColorToColorF(Colour)));
    ThrowIfFailed(drawing.End(), "Cannot draw the capsules");
    return Picture(*bitmap->GetPixels());
  }

  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(800, 600);
  const std::shared_ptr<Placing> placing =
      std::make_shared<Placing>(renderer->GetResourceTransit());
  const std::shared_ptr<DXTrajectoryPointerPlayer> player =
      DXTrajectoryPointerPlayer::CreateInstance(renderer->GetResourceTransit(), 0);
  std::vector<Disc> discs;
  double time = 0;
};

// Cairo gives an edge pixel a few levels more or less depending on the other edges in its row, so
// two fills of the same shape in different company differ by that much. Beyond it, a pixel may
// only be lighter, by half at most, and only where the edges of two capsules meet, as where the
// trail crosses or just touches an earlier part of itself: the mask keeps the larger of the two
// parts' coverages of such a pixel, not the coverage of their union.
::testing::AssertionResult LooksLikeCapsules(const Picture& shown, const TrailScene& scene) {
  constexpr int Noise = 12;
  const Picture capsules = scene.Capsules();
  // The placement must be invertible, since pixels are taken back into the trail's coordinates.
  const Matrix3x2F toTrail = *scene.placing->Matrix().Inverted();
  // The root of the determinant's size is the factor for lengths: a scale of 0.8 gives 0.64 and
  // from it 0.8.
  const double scale =
      std::sqrt(std::abs(scene.placing->Matrix().m11 * scene.placing->Matrix().m22 -
                         scene.placing->Matrix().m12 * scene.placing->Matrix().m21));
  // Within a pixel of the edge of capsules other than `other`.
  const auto edgeNear = [&](D2D_POINT_2F at, std::size_t other) {
    // Capsule i joins discs i - 1 and i, so numbering starts at 1. That leaves 0 free to mean no
    // capsule, both as the result and as the one to leave out.
    for (std::size_t i = 1; i < scene.discs.size(); ++i) {
      const D2D_POINT_2F a = scene.discs[i - 1].centre;
      const D2D_POINT_2F b = scene.discs[i].centre;
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // The nearest place on the segment, held between its ends. Two equal points have no
      // direction, and dividing by their length of 0 would give NaN.
      const double along =
          length == 0 ? 0
                      : std::clamp(((at.x - a.x) * (b.x - a.x) + (at.y - a.y) * (b.y - a.y)) /
                                       (length * length),
                                   0.0, 1.0);
      const double distance =
          std::hypot(at.x - a.x - along * (b.x - a.x), at.y - a.y - along * (b.y - a.y));
      // The 5 is the radius that TrailScene gives its discs. The distance to the edge is scaled so
      // that the limit of 1 is in pixels of the picture.
      if (i != other && std::abs(distance - 5) * scale <= 1) return i;
    }
    return std::size_t{0};
  };
  for (int y = 0; y < static_cast<int>(shown.Size().height); ++y) {
    for (int x = 0; x < static_cast<int>(shown.Size().width); ++x) {
      const Color color = shown.At(x, y);
      const Color expected = capsules.At(x, y);
      if (IsNear(color, expected, Noise)) continue;
      // Pixels are measured at their centres, hence the half.
      const D2D_POINT_2F at = toTrail.TransformPoint({x + 0.5F, y + 0.5F});
      const std::size_t first = edgeNear(at, 0);
      // An expected alpha of 128 may drop to 128 / 2 - 12 = 52 but not rise beyond the noise. The
      // second search leaves out the first capsule found, so the edges must belong to two
      // different ones.
      if (color.A > expected.A || color.A < expected.A / 2 - Noise || !first ||
          !edgeNear(at, first)) {
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is " << color << ", not " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TrajectoryPlayer, KeepsTheRecordedSpacingAfterTheDelayAndShortensLongPauses) {
  player->Delay(1);
  Add({.x = 10});
  Add({.x = 30, .recordedAt = 0.25});
  Add({.x = 50, .recordedAt = 5});
  // The first pass at 10 sets the clock, and the delay of 1 makes the first point due at 11. The
  // second follows 0.25 later as recorded. The third was recorded 4.75 s after that, but the pause
  // is cut to the delay, so it comes at 12.25.
  const std::pair<double, float> expected[] = {{10, 0},     {10.99, 0},  {11, 15},   {11.24, 15},
                                               {11.25, 35}, {12.24, 35}, {12.25, 55}};
  for (const auto& [time, reach] : expected) EXPECT_EQ(ReachAt(time), reach) << "at " << time;
}

TEST_F(TrajectoryPlayer, ForgetsAPointersClockAfterItWasIdleForLongerThanTheDelay) {
  player->Delay(1);
  Add({.x = 10});
  // The old clock makes the next point due at 0.1 + 1 = 1.1, so the pass at 3 shows it without a
  // wait.
  for (const double time : {0.0, 1.0, 2.0, 2.9}) At(time);
  Add({.x = 30, .recordedAt = 0.1});
  EXPECT_EQ(ReachAt(3), 35) << "late by the old clock";

  // These idle passes lie 1.1 s apart, more than the delay, where those at 2.0 and 2.9 did not.
  // The next point starts a new clock: first seen at 6, it is due at 7.
  for (const double time : {4.0, 5.1}) At(time);
  Add({.x = 50, .recordedAt = 0.2});
  EXPECT_EQ(ReachAt(6), 35);
  EXPECT_EQ(ReachAt(7), 55);
}

TEST_F(TrajectoryPlayer, SpreadsABurstOverPassesAndIgnoresUnknownKinds) {
  // The ignored points draw nothing, or the reach would be 155, but they use up the pass. The
  // first pass gets as far as the 101st point and the 102nd is left for the second.
  for (int i = 0; i < 100; ++i) Add({.kind = DXTrajectoryPointKind{9}, .x = 150});
  Add({.x = 10});
  Add({.x = 30});
  EXPECT_EQ(ReachAt(0), 15);
  EXPECT_EQ(ReachAt(0), 35);
}

TEST_F(TrajectoryPlayer, ARippleWaitsOnlyForThePointsBeforeItAndReplacesTheLast) {
  player->Delay(1);
  Add({.kind = Ripple, .x = 100});
  Add({.x = 10});
  Add({.kind = Ripple, .x = 30, .recordedAt = 50});
  // Nothing stands before this ripple, so it shows at once in spite of the delay, with a radius of
  // 9.
  EXPECT_EQ(At(0).BoundsOfContent(), (Rect{91, 41, 18, 18}));
  // The second ripple waits for the spot due at 1 and then appears with it, although it was
  // recorded 50 s later. Its edge at 30 + 9 = 39 shows that the one at 100 is gone.
  EXPECT_EQ(ReachAt(1), 39);
}

TEST_F(TrajectoryPlayer, ARippleGrowsAndFades) {
  Add({.kind = Ripple, .duration = 2});
  // The life of a mark begins with the pass that takes it up, so this pass makes 1 the middle of
  // its two seconds.
  At(0);
  const Picture halfWay = At(1);
  // The ring now reaches 39 from its centre. Its faint rim is kept out by the tolerance, its
  // colour is premultiplied red at three quarters, and its inside stays empty.
  EXPECT_EQ(halfWay.BoundsOfContent(Transparent, 20), (Rect{11, 11, 78, 78}));
  EXPECT_TRUE(IsNear(halfWay.At(82, 50), {191, 191, 0, 0}));
  EXPECT_EQ(halfWay.At(79, 50), Transparent);
}

TEST_F(TrajectoryPlayer, ASpotShrinksExpiresAndIsWipedByOneMorePass) {
  Add({.duration = 2, .radius = 20});
  EXPECT_EQ(ReachAt(0), 70);
  // Half way through its life the radius has gone from 20 to 15.
  EXPECT_EQ(ReachAt(1), 65);
  EXPECT_TRUE(player->IsDirty(2.01));
  // Asking does not use up the answer: the expired spot is still in the picture until a pass wipes
  // it.
  EXPECT_TRUE(player->IsDirty(2.02));
  EXPECT_EQ(ReachAt(2.03), 0);
  EXPECT_FALSE(player->IsDirty(2.04));
}

TEST_F(TrajectoryPlayer, SpotsFollowACurveInTheLastColourAndBreakAtATinyOne) {
  Add({.x = 20, .y = 90});
  Add({.x = 20, .y = 30});
  Add({.x = 120, .y = 30});
  Add({.x = 120, .y = 90});
  Add({.x = 150, .y = 90, .radius = 0.09});
  Add({.x = 180, .y = 90, .color = Blue});
  const Picture picture = At(0);
  // Though only the last point is blue, the whole chain takes its colour.
  EXPECT_EQ(picture.At(20, 60), Blue);
  // The curve swings out above the straight line through y = 30, so that line itself stays empty.
  EXPECT_EQ(picture.At(70, 22), Blue);
  EXPECT_EQ(picture.At(70, 30), Transparent);
  // The tiny radius separates the points on either side of it, and the one left alone at the end
  // leaves no mark.
  for (const int x : {135, 165, 180}) EXPECT_EQ(picture.At(x, 90), Transparent) << x;
}

// The radius is tested before it is narrowed: 0.1 rounds to a float just above 0.1.
TEST_F(TrajectoryPlayer, ASpotOfRadiusOneTenthBreaksTheChainAndOneJustAboveJoinsIt) {
  const struct {
    double radius;
    bool joins;
  } cases[] = {{0.1, false}, {std::nextafter(0.1, 1.0), true}};
  double time = 0;
  for (const auto& [radius, joins] : cases) {
    SCOPED_TRACE(radius);
    Add({.x = 20, .y = 50});
    Add({.x = 60, .y = 50});
    Add({.x = 100, .y = 50, .radius = radius});
    Add({.x = 140, .y = 50});
    Add({.x = 180, .y = 50});
    // Steps of 200 outlast the default life of 100, so each picture holds only the points added
    // just before it.
    const Picture picture = At(time += 200);
    EXPECT_EQ(picture.At(40, 50), Red);
    for (const int x : {85, 115}) EXPECT_EQ(picture.At(x, 50), joins ? Red : Transparent) << x;

    // Centred on a pixel, so that so small a disc touches exactly one.
    Add({.x = 100.5F, .y = 50.5F, .radius = radius});
    const Rect lone = joins ? Rect{100, 50, 1, 1} : Rect{};
    EXPECT_EQ(At(time += 200).BoundsOfContent(), lone) << "a lone spot";
  }
}

// The shape of two discs with their tangents is that of all the discs between them.
TEST_F(TrajectoryPlayer, TwoSpotsCoverBothDiscsAndWhatLiesBetweenOnce) {
  // Besides ordinary tangents, the cases hold almost equal radii, equal discs in one place, a disc
  // inside the other, and in {10, 0, 10, 20} one that touches the other from within, since the
  // centres are as far apart as the radii differ.
  const struct {
    float dx, dy;
    double first, second;
  } cases[] = {{90, 20, 25, 6}, {-40, -25, 4, 20}, {70, 0, 12, 12.000001},
               {0, 0, 15, 15},  {3, 4, 25, 8},     {10, 0, 10, 20}};
  double time = 0;
  for (const auto& [dx, dy, first, second] : cases) {
    SCOPED_TRACE(dx);
    Add({.x = 80, .radius = first});
    Add({.x = 80 + dx, .y = 50 + dy, .color = {128, 255, 0, 0}, .radius = second});
    const Picture picture = At(time += 200);
    for (int y = 0; y < 100; y += 2) {
      for (int x = 0; x < 200; x += 2) {
        // The signed distance to the nearest of 51 discs between the two, negative inside. The
        // 79.5 and 49.5 are the start at (80, 50) less the half pixel to a pixel's centre.
        double outside = INFINITY;
        for (double t = 0; t < 1.01; t += 0.02) {
          outside = std::min(outside, std::hypot(x - 79.5 - t * dx, y - 49.5 - t * dy) -
                                          std::lerp(first, second, t));
        }
        // Pixels within one of the edge are only partly covered and prove nothing.
        if (std::abs(outside) < 1) continue;
        ASSERT_EQ(picture.At(x, y).A, outside < 0 ? 128 : 0) << x << ", " << y;
      }
    }
  }
}

TEST_F(TrajectoryPlayer, ATrailFadesAsAWholeOverItsLastHalfSecond) {
  Add({.kind = Trail, .x = 20, .duration = 3});
  // One point makes no trail yet.
  EXPECT_EQ(ReachAt(0), 0);
  Add({.kind = Trail, .x = 40, .duration = 3});
  EXPECT_EQ(At(1).BoundsOfContent(), (Rect{15, 45, 30, 10}));
  EXPECT_EQ(At(3.5).At(30, 50), Red);
  // The second point came at 1 and lives 3 s, so the trail ends at 4 and fades from 3.5. Half way
  // through the fade a quarter of the 255 is left, not half.
  EXPECT_TRUE(IsNear(At(3.75).At(30, 50), {64, 64, 0, 0}));
  EXPECT_EQ(ReachAt(4.01), 0);

  // The next trail is not joined to the old one, and fades over all of its short life.
  Add({.kind = Trail, .x = 100, .duration = 0.2});
  Add({.kind = Trail, .x = 120, .duration = 0.2});
  EXPECT_EQ(At(5).BoundsOfContent(), (Rect{95, 45, 30, 10}));
  // The life of 0.2 s is shorter than the usual fade, so its middle at 5.1 is also the middle of
  // the fade.
  EXPECT_TRUE(IsNear(At(5.1).At(110, 50), {64, 64, 0, 0}));
}

TEST_F(TrajectoryPlayer, AStillTrailAsksForNoRedrawUntilItFadesYetShowsInEveryRedraw) {
  const auto busy = std::make_shared<RecordingLayer>(renderer->GetResourceTransit(), Transparent);
  renderer->AddLayer(busy);
  Add({.kind = Trail, .x = 20, .duration = 3});
  Add({.kind = Trail, .x = 40, .duration = 3});
  EXPECT_EQ(At(0).At(30, 50), Red);
  EXPECT_FALSE(player->IsDirty(1));
  // Forces a pass that the player did not ask for. The picture is drawn anew, so the trail has to
  // be in it.
  busy->dirty = true;
  EXPECT_EQ(At(2).At(30, 50), Red) << "drawn again for another layer";
  // Taken up at 0 with 3 s to live, the trail starts to fade at 2.5.
  EXPECT_FALSE(player->IsDirty(2.49));
  EXPECT_TRUE(player->IsDirty(2.6));
  EXPECT_TRUE(IsNear(At(2.75).At(30, 50), {64, 64, 0, 0}));
  EXPECT_EQ(ReachAt(3.01), 0);
  EXPECT_FALSE(player->IsDirty(3.02));
}

// A failure to make or to draw the mask raises out of the pass, and the next one draws it anew.
TEST_F(TrajectoryPlayer, ATrailIsDrawnWholeAgainAfterItsMaskFailed) {
  Add({.kind = Trail, .x = 20});
  Add({.kind = Trail, .x = 40});
  {
    const platform::testing::Fault fault(Call::CreateRenderTarget, E_OUTOFMEMORY);
    // The points have been handed over by the time the mask fails, so the player must still know
    // them in the next pass.
    EXPECT_RAISES(E_OUTOFMEMORY, renderer->Render(0));
  }
  EXPECT_EQ(ReachAt(0.01), 45);
  Add({.kind = Trail, .x = 60});
  {
    const platform::testing::Fault fault(Call::EndDraw, E_OUTOFMEMORY);
    EXPECT_RAISES(E_OUTOFMEMORY, renderer->Render(0.02));
  }
  EXPECT_EQ(ReachAt(0.03), 65);
  // The left edge at 15 shows that the first part is back too, and not only the piece up to the
  // newest point.
  EXPECT_EQ(At(0.04).BoundsOfContent(), (Rect{15, 45, 50, 10}));
}

TEST_F(TrajectoryPlayer, TrailsThatWouldEndWithinTwoSecondsOfTheNewestEndWithIt) {
  const auto stroke = [&](const wchar_t* pointer, float y, double time) {
    Add({.kind = Trail, .x = 20, .y = y, .duration = 5, .pointer = pointer});
    Add({.kind = Trail, .x = 40, .y = y, .duration = 5, .pointer = pointer});
    At(time);
  };
  // On their own these end at 5, 7.1 and 9. The second is 1.9 s short of the newest and is carried
  // to 9, while the first is 2.1 s short of the second and ends in its own time.
  stroke(L"early", 10, 0);
  stroke(L"close", 50, 2.1);
  stroke(L"newest", 90, 4);
  EXPECT_EQ(At(8).BoundsOfContent(), (Rect{15, 45, 30, 50}));
  EXPECT_EQ(ReachAt(9.01), 0);
}

TEST_F(TrajectoryPlayer, MarksWithoutALifeSpanDrawNothingAndExpire) {
  for (const double duration : {0.0, -1.0, std::nan("")}) {
    for (const auto kind : {Spot, Ripple, Trail}) {
      Add({.kind = kind, .x = 20, .duration = duration});
      Add({.kind = kind, .x = 40, .duration = duration});
    }
  }
  EXPECT_EQ(ReachAt(0), 0);
  // The single pass has dropped them all, so nothing is left to wipe.
  EXPECT_FALSE(player->IsDirty(0.01));
}

TEST_F(TrajectoryPlayer, WildPointsNeitherHangNorHideOtherMarks) {
  for (const float x : {0.0F, 1e9F, -1e30F, NAN, INFINITY, 0.0F, 9e5F, 0.0F}) {
    // At y = -50 the marks lie above the picture, where no pixel may show them. The radius of 0.11
    // is just large enough to join a chain.
    Add({.x = x, .y = -50, .pointer = L"far", .radius = 0.11});
    Add({.kind = Trail, .x = x, .y = -50, .pointer = L"far"});
  }
  for (const double radius : {std::nan(""), 1e300, -1e300}) {
    Add({.pointer = L"large", .radius = radius});
    // A ripple replaces the one before it under the same pointer, so each radius gets a pointer of
    // its own.
    Add({.kind = Ripple, .pointer = std::to_wstring(radius), .radius = radius});
  }
  Add({.pointer = L"sane"});
  EXPECT_EQ(At(0).BoundsOfContent(), (Rect{45, 45, 10, 10}));
}

TEST_F(TrajectoryPlayer, ADelayIsWholeMicrosecondsAndNeverNegative) {
  const std::pair<double, double> cases[] = {
      {0.2500009, 0.25}, {-1, 0}, {NAN, 0}, {INFINITY, 0}, {1e300, 0x1p64 / 1e6}};
  for (const auto& [given, kept] : cases) {
    player->Delay(given);
    EXPECT_EQ(player->Delay(), kept);
  }
}

TEST_F(TrajectoryPlayer, WhenTimeStartsOverMarksGoAndWaitingPointsAreTimedAnew) {
  player->Delay(1);
  for (const auto kind : {Spot, Trail, Trail, Ripple}) Add({.kind = kind, .x = 150});
  Add({.x = 10, .recordedAt = 0.5});
  At(60);
  // Due at 60 + 1 = 61, the marks at 150 show while the spot recorded half a second later still
  // waits.
  EXPECT_GT(ReachAt(61), 150);
  // Going back to 0 removes the marks. The waiting spot takes this pass as its new start and is
  // due at 0 + 1 = 1.
  EXPECT_EQ(ReachAt(0), 0);
  EXPECT_EQ(ReachAt(0.99), 0);
  EXPECT_EQ(ReachAt(1), 15);
}

// The last lap of one ring just touches the one before it, and the lines of the sweep overlap by
// half a pixel.
TEST(TrajectoryTrail, LooksLikeItsCapsulesFilledAsOne) {
  // A fixed seed gives the same scribble in each run.
  std::mt19937 random(7);
  const struct {
    const char* name;
    int count;
    std::function<D2D_POINT_2F(int)> path;
  } cases[] = {
      {"circling", 2000,
       [](int i) {
         const double radius = 150 + 50 * std::sin(i / 300.0);
         return D2D_POINT_2F{static_cast<float>(400 + radius * std::cos(i / 50.0)),
                             static_cast<float>(300 + radius * std::sin(i / 50.0))};
       }},
      {"scribble", 40,
       [&](int) {
         return D2D_POINT_2F{static_cast<float>(random() % 900),
                             static_cast<float>(random() % 700)};
       }},
      {"sweep", 1500,
       [](int i) {
         // Every second line runs backwards, so each begins at the x where the last one ended.
         // Lines are 9.5 apart and 10 wide.
         const int step = i / 150 % 2 == 0 ? i % 150 : 149 - i % 150;
         return D2D_POINT_2F{static_cast<float>(20 + 4 * step), 30 + 9.5F * (i / 150)};
       }},
  };
  for (const auto& [name, count, path] : cases) {
    SCOPED_TRACE(name);
    TrailScene scene;
    // Set before the first point, so that no later move makes the player draw the trail afresh.
    // The fractions put the edges between pixels.
    scene.placing->MoveTo(Matrix3x2F::Scale(0.8F, 0.8F) * Matrix3x2F::Translation(60.5F, 50.25F));
    for (int i = 0; i < count; ++i) scene.Add(path(i));
    const Picture shown = scene.Shown();
    EXPECT_TRUE(LooksLikeCapsules(shown, scene));
    // Two empty pictures would look alike as well, so this makes sure that a trail was drawn.
    EXPECT_GT(shown.CountPixels({128, 128, 0, 0}), 20'000);
    // The tolerance lets in alphas up to 128, so the count is complete only if no pixel is
    // heavier.
    EXPECT_EQ(shown.CountPixels(Transparent, 128), 800 * 600) << "an overlap filled twice";
  }
}

// A change of the placement or of the target's size draws the whole trail again in one fill.
TEST(TrajectoryTrail, FollowsTheLayerBelowAndTheTargetsSize) {
  TrailScene scene;
  std::mt19937 random(3);
  const auto scribble = [&](int count) {
    for (int i = 0; i < count; ++i) {
      scene.Add({static_cast<float>(random() % 800), static_cast<float>(random() % 600)});
    }
  };
  scribble(20);
  scene.placing->MoveTo(Matrix3x2F::Scale(1.5F, 1.5F) * Matrix3x2F::Translation(-200, -150));
  // The plain comparison, without the allowance for meeting edges, holds here because the trail
  // was filled in one go.
  EXPECT_TRUE(LooksLike(scene.Shown(), scene.Capsules(), 12));
  scene.renderer->Resize(500, 700);
  EXPECT_TRUE(LooksLike(scene.Shown(), scene.Capsules(), 12));

  const Matrix3x2F zoom = scene.placing->Matrix();
  // A placement of NaN leaves the trail out of the picture without raising, and the points must
  // survive until a usable one returns.
  scene.placing->MoveTo({NAN, 0, 0, NAN, 0, 0});
  EXPECT_EQ(scene.Shown().CountPixels(Transparent), 500 * 700);
  scene.placing->MoveTo(zoom);
  scribble(20);
  // The last points were added one a pass again, so edges may meet and the looser comparison is
  // needed.
  EXPECT_TRUE(LooksLikeCapsules(scene.Shown(), scene));
}

// Stored recordings are in the coordinates of the layer that they were made over.
TEST(TrajectoryPlayerOverALayer, DrawsUnderTheTransformThatTheLayerLeft) {
  const auto renderer = DXImageRenderer::CreateInstance(200, 100);
  const auto transit = renderer->GetResourceTransit();
  renderer->AddLayer(DXInstantColorLayer::CreateInstance(transit, Blue, {1, 1}, {0, 0, 100, 50}));
  const auto player = DXTrajectoryPointerPlayer::CreateInstance(transit, 0);
  renderer->AddLayer(player);
  player->AddPoint({L"a", Spot, 50, 25, 0, 100, Red, 5});
  const Picture picture = Picture::Of(*renderer);
  // The area of 100 by 50 is doubled onto the picture, which moves the spot to (100, 50) and makes
  // its radius 10. At x = 108 it is red only if the radius was scaled too.
  EXPECT_EQ(picture.At(108, 50), Red);
  EXPECT_EQ(picture.At(50, 25), Transparent);
}

TEST(TrajectoryPlayerOnAPanel, TakesPointsFromAnyThreadOnceThePanelIsReady) {
  TestPanel host;
  const auto player = DXTrajectoryPointerPlayer::CreateInstance(host.transit, 0);
  host.panel->AddLayer(player);
  // Added before the panel has loaded, this point is dropped and must not turn up later.
  player->AddPoint({L"early", Spot, 150, 50, 0, 1e6, Blue, 5});
  host.Load();
  // Declared after the host and the player, so it is joined before either is destroyed.
  const std::jthread feeder([&] { player->AddPoint({L"late", Spot, 50, 50, 0, 1e6, Red, 5}); });
  ASSERT_TRUE(host.RunUntil([&] { return host.Shown().At(50, 50) == Red; }));
  EXPECT_EQ(host.Shown().At(150, 50), Transparent);
}

// The loop rests while a trail stands still, and the trail follows a zoom of the layer below.
TEST(TrajectoryPlayerOnAPanel, LetsTheLoopRestUnderAStillTrailAndFollowsAZoom) {
  TestPanel host;
  const auto log = std::make_shared<CallLog>();
  const auto below = std::make_shared<RecordingLayer>(host.transit, Transparent, "below", log);
  const auto player = DXTrajectoryPointerPlayer::CreateInstance(host.transit, 0);
  host.panel->AddLayer(below);
  host.panel->AddLayer(player);
  host.Load();
  for (const float x : {100.0F, 120.0F}) player->AddPoint({L"a", Trail, x, 50, 0, 1e6, Red, 5});
  ASSERT_TRUE(host.RunUntil([&] { return host.Shown().At(110, 50) == Red; }));
  EXPECT_EQ(host.Shown().At(110, 58), Transparent);

  // Empties the log, so that only what the three steps cause is looked at.
  log->Take();
  for (int i = 0; i < 3; ++i) host.Step();
  EXPECT_EQ(log->Take().find("Draw"), std::string::npos);

  host.panel->SetTransform(2, 2, 0, 0);
  // Doubling about the centre at x = 100 stretches the trail from 100..120 to 100..140 and its
  // radius to 10. Its end is therefore at 150, between the two points checked next, and y = 58 now
  // lies inside.
  ASSERT_TRUE(host.RunUntil([&] { return host.Shown().At(130, 58) == Red; }));
  EXPECT_EQ(host.Shown().At(145, 50), Red);
  EXPECT_EQ(host.Shown().At(152, 50), Transparent);
}

}  // namespace
}  // namespace VemraDX::test
