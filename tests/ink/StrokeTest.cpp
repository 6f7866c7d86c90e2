/*
 * Checks how input becomes stored strokes, and the geometry that drawing them relies on. The
 * InkStrokes tests begin a stroke on a real layer, feed it through Finish and read the result back
 * from the data set, so filter, smoothing and widths are tested together. The other tests call the
 * width calculators, the public stroke classes, SegmentQuad and SegmentGrid directly. The grid
 * tests compare its answers with a plain search over all segments, at sampled points of boxes
 * drawn from fixed seeds.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <ranges>

#include "ink/InkSupport.h"
#include "vemra/ink/DXVariableWidthStroke.h"
#include "vemra/ink/SegmentGrid.h"
#include "vemra/ink/WidthCalculators.h"

namespace VemraDX::test {
namespace {

using ThickPath = std::vector<THICK_POINT_2F>;
using Input = std::vector<DXInkPoint>;

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// With a viewport order that has no size, input is in canvas units.
class InkStrokes : public ::testing::Test {
 protected:
  // A height other than 768 makes the scaling of widths visible: the tap test expects them
  // multiplied by 1024 / 768. The layer exists by now, since members are initialized before this
  // body runs.
  InkStrokes() { ink->LoadDataSet(DataSet({.canvas = {1536, 1024}})); }

  // A Begin call must come first. What AddPoints reports is kept before EndStroke, so a point that
  // only the end of the stroke adds is not in gained. Strokes from earlier in the same test stay
  // in the data set, hence back() for the newest.
  Stroke Finish(const Input& input, float minDistance = 0) {
    gained = ink->AddPoints(Vector<DXInkPoint>::CreateInstance(input), minDistance);
    ink->EndStroke();
    return ToVector(ink->GetDataSet()->Objects()).back();
  }

  Path LineThrough(const Input& input, float minDistance = 0) {
    ink->BeginLineStroke(Red, 1);
    return PointsOf(Finish(input, minDistance));
  }

  const std::shared_ptr<DXInkLayer> ink =
      DXInkLayer::CreateInstance(DXImageRenderer::CreateInstance(8, 8)->GetResourceTransit(),
                                 DXViewportOrder::CreateInstance({0, 0}));
  std::int32_t gained = 0;
};

// The figures come from a separate calculation that rounds each step to single precision.
TEST_F(InkStrokes, StoredPointsAndWidthsAreExact) {
  const Input input{{10, 20, 0},
                    {70.3F, 21, 30'000},
                    {131, 26.1F, 50'000},
                    {140.7F, 26.5F, 90'000},
                    {150.2F, 27.9F, 95'000}};
  // The curves run between the midpoints of neighbouring inputs, with the input between them as
  // control point. The first goes from (40.15, 20.5) to (100.65, 23.55) in four steps; halfway, x
  // is 0.25 * 40.15 + 0.5 * 70.3 + 0.25 * 100.65 = 70.35. The next two take one and two steps,
  // which with the starting point makes eight points. The last input itself is not reached.
  const Path path{{40.15F, 20.5F},        {55.237503F, 20.878124F}, {70.350006F, 21.5125F},
                  {85.4875F, 22.403124F}, {100.65F, 23.55F},        {135.85F, 26.3F},
                  {140.67499F, 26.625F},  {145.45F, 27.2F}};
  // The starting point and the four of the first curve share one width; the other three points
  // have their own.
  const auto withWidths = [&](float firstCurve, std::array<float, 3> rest) {
    ThickPath result;
    for (std::size_t i = 0; i < path.size(); ++i) {
      result.push_back({path[i].x, path[i].y, i < 5 ? firstCurve : rest[i - 5]});
    }
    return result;
  };

  // The comparison is exact, so even a reordered sum in the smoothing can make it fail.
  EXPECT_EQ(LineThrough(input), path);
  EXPECT_EQ(gained, 8);
  ink->BeginPenStroke(Red, 7);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(Finish(input)),
            withWidths(6.7217746F, {5.353193F, 4.5669994F, 4.945582F}));
  ink->BeginBrushStroke(Red, 7);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(Finish(input)),
            withWidths(3.466667F, {3.63022F, 3.742104F, 3.7506502F}));

  // Here the single-precision cosine of this library is one unit off in the last place.
  ink->BeginBrushStroke(Red, 7);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(
                Finish({{0, 0, 0}, {3, 0, 10'000}, {18, 0, 20'000}, {25, 0, 30'000}})),
            (ThickPath{{1.5F, 0, 11.1319342F}, {10.5F, 0, 11.1319342F}, {21.5F, 0, 10.7799387F}}));
}

TEST(WidthCalculators, FollowTheSpeedWithinTheirLimits) {
  PenWidthCalculator pen(4, 2);
  // The pen is not simply thinner when faster: the expected widths are 4.6 at 9000, 7.48 at 2500
  // and 4.24 at rest.
  EXPECT_FLOAT_EQ(pen.NextWidth(9000, 0), (0.5F + 9 * 0.2F) * 2);
  EXPECT_FLOAT_EQ(pen.NextWidth(2500, 0), (0.5F + 9 * 0.36F) * 2);
  EXPECT_FLOAT_EQ(pen.NextWidth(0, 0), (0.5F + 9 * 0.18F) * 2);

  EXPECT_FLOAT_EQ(BrushWidthCalculator(10, 2).NextWidth(0, 0), 35);
  // The upper limit shows here: width 10 gives 35 at rest, and the same factor of 3.5 would take
  // 30 to 105.
  EXPECT_FLOAT_EQ(BrushWidthCalculator(30, 2).NextWidth(0, 0), 100);
  // From 1500 upwards the width stays at its lower limit, and an infinite speed must not turn it
  // into NaN.
  for (const float speed : {1500.0F, 3000.0F, 1e30F, Infinity}) {
    EXPECT_FLOAT_EQ(BrushWidthCalculator(10, 2).NextWidth(speed, 0), 7) << speed;
  }
}

// Two points make no curve, so AddPoints gains nothing and the dot appears when the stroke ends.
// It lies at the first point, not between the two. A marker or brush dot has the full scaled
// width, a pen dot of width 7 only 3 units.
TEST_F(InkStrokes, ATapIsADotAtItsFirstPoint) {
  const Input tap{{5, 6, 0}, {9, 9, 1000}};
  constexpr float Unit = 1024.0F / 768;
  ink->BeginMarkerStroke(Red, 1);
  const auto marker = std::dynamic_pointer_cast<ConstantWidthStroke>(Finish(tap));
  EXPECT_EQ(gained, 0);
  EXPECT_EQ(PointsOf(marker), (Path{{5, 6}}));
  EXPECT_EQ(marker->Width(), Unit);
  ink->BeginPenStroke(Red, 7);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(Finish(tap)), (ThickPath{{5, 6, 3 * Unit}}));
  ink->BeginBrushStroke(Red, 7);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(Finish(tap)), (ThickPath{{5, 6, 7 * Unit}}));
}

TEST_F(InkStrokes, TheFilterKeepsLongStepsAndTurns) {
  struct Case {
    const char* name;
    DXInkPoint third;
    bool taken;
  };
  // The second point is at x = 20, time 1, and the minimum is 5. A step must be longer than that,
  // so 25 is dropped and 25.5 taken. A step back or at a right angle counts however short it is.
  // Only an equal time drops a point; an earlier one does not.
  for (const auto& [name, third, taken] : {Case{"far", {25.5F, 0, 2}, true},
                                           {"just the minimum", {25, 0, 2}, false},
                                           {"same time", {90, 0, 1}, false},
                                           {"earlier", {90, 0, 0}, true},
                                           {"back", {19, 0, 2}, true},
                                           {"right angle", {20, 1, 2}, true},
                                           {"standing", {20, 0, 2}, false},
                                           {"not a number", {NaN, 0, 2}, false},
                                           {"infinite", {20, -Infinity, 2}, false}}) {
    // Without the third point the stroke is a dot of one point; with it there is a curve, which
    // has at least two.
    EXPECT_EQ(LineThrough({{0, 0, 0}, {20, 0, 1}, third}, 5).size() > 1, taken) << name;
  }
  // Steps are measured from the last point that was taken.
  EXPECT_EQ(LineThrough({{NaN, 0, 0}, {0, 0, 1}, {4, 0, 2}, {8, 0, 3}, {12, 0, 4}, {16, 0, 5}}, 5),
            (Path{{4, 0}, {12, 0}}));
}

TEST_F(InkStrokes, EnormousInputGivesABoundedNumberOfFinitePoints) {
  // The sizes overflow at different places: 1e20 fits a float but its square does not, and 3.4e38
  // cannot even be doubled, while 1.5e38 can.
  for (const float far : {1e9F, 1e20F, 1.5e38F, 3.4e38F}) {
    ink->BeginBrushStroke(Red, 5);
    const ThickPath points = PointsOf<THICK_POINT_2F>(
        Finish({{0, 0, 0}, {far, 7, 1}, {far, -far, 2}, {9, 9, 3}, {20, 9, 4}}));
    // The number of points must not grow with the distance covered.
    EXPECT_LT(points.size(), 50'000U) << far;
    for (const auto& [x, y, width] : points) {
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(width)) << far;
    }
  }
}

TEST(PublicStrokes, KeepWholePointsAndShareThemWithClones) {
  const auto line = Line();
  const Stroke clone = line->Clone();
  // Of these 15 bytes a constant-width stroke keeps one point of 8 and drops 7; a variable-width
  // stroke keeps one of 12 and drops 3.
  const std::vector<std::uint8_t> bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0x40, 0x40, 9, 9, 9};
  line->SetPoints(bytes);
  EXPECT_EQ(PointsOf(clone), (Path{{1, -2}}));
  // A buffer that is too short is allowed and receives the first bytes.
  std::array<std::uint8_t, 3> shortBuffer{};
  line->GetPoints(shortBuffer);
  EXPECT_EQ(shortBuffer[2], 0x80);
  line->SetPoints({});
  EXPECT_TRUE(BytesOf(clone).empty());

  EXPECT_EQ(clone->Id(), line->Id());
  // Clones share points but not the id: a new id for the original leaves the clone with the old
  // one.
  line->RenewId();
  EXPECT_NE(clone->Id(), line->Id());

  const auto pen =
      VariableWidthStroke::CreateInstance(NewGuid(), VariableWidthStrokeType::Pen, Red);
  pen->SetPoints(bytes);
  EXPECT_EQ(PointsOf<THICK_POINT_2F>(pen->Clone()), (ThickPath{{1, -2, 3}}));
}

TEST(SegmentQuad, RunsAlongTheOuterTangents) {
  // Corners are compared by index: 0 and 3 belong to the circle round a, 1 and 2 to the one round
  // b.
  const auto expectCorners = [](THICK_POINT_2F a, THICK_POINT_2F b, const Path& corners) {
    const auto quad = SegmentQuad(a, b).value();
    for (std::size_t i = 0; i < quad.size(); ++i)
      EXPECT_LT(Distance(quad[i], corners[i]), 1e-3) << i;
  };
  expectCorners({0, 0, 10}, {8, 0, 10.0005F}, {{0, 5}, {8, 5}, {8, -5}, {0, -5}});
  // Radii that differ by 15 over a distance of 25 give normals of (0.6, -0.8) and (0.6, 0.8).
  expectCorners({0, 0, 40}, {25, 0, 10}, {{12, -16}, {28, -4}, {28, 4}, {12, 16}});
  expectCorners({25, 0, 10}, {0, 0, 40}, {{28, -4}, {12, -16}, {12, 16}, {28, 4}});
  // There are no outer tangents when one circle lies inside the other: radii of 5 and 1 differ by
  // 4, but the centres are only 1 apart. The same holds for circles with one centre.
  EXPECT_FALSE(SegmentQuad({0, 0, 10}, {1, 0, 2}));
  EXPECT_FALSE(SegmentQuad({0, 0, 10}, {0, 0, 11}));
}

float DistanceToSegment(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length = dx * dx + dy * dy;
  // Here length is the squared length, which makes t the share of the way from a to b; the clamp
  // keeps the nearest point between the ends. A segment without length counts as the point a.
  const float t =
      length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.F, 1.F) : 0;
  return Distance(p, D2D_POINT_2F{a.x + t * dx, a.y + t * dy});
}

/// A line that wanders over one spot for long, against the boxes that its grid is asked about: the
/// grid's covered rectangles are ink, and all other ink in a box lies within a pixel and a half of
/// the segments that it names, whichever it left out.
TEST(SegmentGrid, NamesWhatShapesTheInkInABox) {
  constexpr float width = 8;
  constexpr float slack = 1.5F;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> step(-7, 7);
  Path points{{30, 30}};
  for (int i = 0; i < 2000; ++i) {
    const D2D_POINT_2F last = points.back();
    points.push_back({std::clamp(last.x + step(random), 0.F, 60.F),
                      std::clamp(last.y + step(random), 0.F, 60.F)});
  }
  SegmentGrid grid(width, 1);
  grid.Extend(points);
  const auto nearest = [&](D2D_POINT_2F p, const auto& segments) {
    // An empty list gives infinity, so ink in a box for which the grid names nothing fails the
    // check below.
    float best = INFINITY;
    for (const std::uint32_t i : segments) {
      best = std::min(best, DistanceToSegment(p, points[i], points[i + 1]));
    }
    return best;
  };
  std::vector<std::uint32_t> all(points.size() - 1);
  std::iota(all.begin(), all.end(), 0);

  // Some boxes hang over the edge of the ink or miss it: the points end at 60 and the ink at 64.
  std::uniform_real_distribution<float> corner(-10, 65);
  std::size_t named = 0;
  for (int trial = 0; trial < 30; ++trial) {
    const D2D_POINT_2F at{corner(random), corner(random)};
    const D2D_RECT_F box{at.x, at.y, at.x + 12, at.y + 9};
    const auto [segments, covered] = grid.Near(box);
    named += segments.size();
    for (float x = box.left; x <= box.right; x += 0.5F) {
      for (float y = box.top; y <= box.bottom; y += 0.5F) {
        const D2D_POINT_2F p{x, y};
        const bool inCovered = std::ranges::any_of(covered, [p](const D2D_RECT_F& r) {
          return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
        });
        if (inCovered) {
          ASSERT_LE(nearest(p, all), width / 2) << x << ", " << y;
        } else if (nearest(p, all) <= width / 2) {
          // The radius is 4, so a named segment must lie within 5.5 of the point, even if the one
          // that inked it was left out.
          ASSERT_LE(nearest(p, segments), width / 2 + slack) << x << ", " << y;
        }
      }
    }
  }
  // Far fewer than all that went over the spot.
  EXPECT_LT(named / 30, all.size() / 20);
}

/// A thin line flicked through one spot: every pixel of a box is either one that the grid fills as
/// wholly ink, and is so, or one whose ink comes only from the segments that it names; it leaves
/// out no segment that touches such a pixel, however many crossed there.
TEST(SegmentGrid, KeepsEverySegmentThatTouchesAPixelNotYetFull) {
  Path points;
  for (int i = 0; i < 1500; ++i) {
    const float turn = static_cast<float>(i / 4) * 0.7F;
    // Each four points share a direction and go out 25, through the centre, out 25 on the other
    // side and back, so every segment has an end at (30, 30).
    const float along = std::array{1.0F, 0.0F, -1.0F, 0.0F}[i % 4] * 25;
    points.push_back({30 + along * std::cos(turn), 30 + along * std::sin(turn)});
  }
  std::mt19937 random(11);
  for (const float width : {1.0F, 2.5F}) {
    SCOPED_TRACE(::testing::Message() << "width " << width);
    SegmentGrid grid(width, 1);
    grid.Extend(points);
    std::uniform_real_distribution<float> corner(0, 55);
    std::size_t full = 0;
    for (int trial = 0; trial < 20; ++trial) {
      // Whole corners line the box up with the pixels, which are unit squares here; only left and
      // top of this rectangle are used.
      const D2D_RECT_F box{std::floor(corner(random)), std::floor(corner(random)), 0, 0};
      const D2D_RECT_F within{box.left, box.top, box.left + 6, box.top + 6};
      const auto [segments, covered] = grid.Near(within);
      const auto filled = grid.FullPixels(within, {{0, 0}, {1, 1}});
      const auto inside = [](D2D_POINT_2F p, std::span<const D2D_RECT_F> rects) {
        return std::ranges::any_of(rects, [p](const D2D_RECT_F& r) {
          return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
        });
      };
      for (float y = within.top + 0.5F; y < within.bottom; ++y) {
        for (float x = within.left + 0.5F; x < within.right; ++x) {
          if (inside({x, y}, filled)) {
            ++full;
            // Wholly ink: each point of the pixel lies in some segment's ink.
            for (float dy = -0.5F; dy <= 0.5F; dy += 0.25F) {
              for (float dx = -0.5F; dx <= 0.5F; dx += 0.25F) {
                const D2D_POINT_2F p{x + dx, y + dy};
                ASSERT_TRUE(std::ranges::any_of(
                    std::views::iota(0U, points.size() - 1),
                    [&](std::uint32_t i) {
                      return DistanceToSegment(p, points[i], points[i + 1]) <= width / 2;
                    }))
                    << p.x << ", " << p.y;
              }
            }
            continue;
          }
          // A covered pixel is ink already, so the segments over it need not be named.
          if (inside({x, y}, covered)) continue;
          // Any segment whose ink reaches into the pixel.
          for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
            // Half the diagonal of a pixel is about 0.707, so a segment further away than this
            // cannot touch the pixel and needs no sampling.
            if (DistanceToSegment({x, y}, points[i], points[i + 1]) > width / 2 + 0.71F) continue;
            bool touches = false;
            // The samples stay 0.05 inside the pixel, so a segment that merely grazes its edge is
            // not demanded.
            for (float dy = -0.45F; dy <= 0.45F && !touches; dy += 0.1F) {
              for (float dx = -0.45F; dx <= 0.45F && !touches; dx += 0.1F) {
                touches = DistanceToSegment({x + dx, y + dy}, points[i], points[i + 1]) < width / 2;
              }
            }
            if (touches) {
              // The binary search relies on Near giving the segments in ascending order.
              ASSERT_TRUE(std::ranges::binary_search(segments, i)) << x << ", " << y << ": " << i;
            }
          }
        }
      }
    }
    // Much of the spot is shaded through and filled outright.
    EXPECT_GT(full, 20U * 36 / 4);
  }
}

}  // namespace
}  // namespace VemraDX::test
