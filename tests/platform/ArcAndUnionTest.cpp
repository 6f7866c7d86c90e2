/*
 * Builds closed arcs and unions of them and compares their bounds with values worked out by hand.
 * ArcFrom makes the shapes, and ExpectBounds allows for the small error of curves that stand in
 * for an ellipse. The union tests go on to combine the results of earlier unions, so shared
 * operands must stay unchanged, and one chain is long enough to show the cost of each step.
 */
#include "support/Expect.h"
#include "vemra/platform/graphics/GraphicsErrors.h"
#include "vemra/platform/graphics/ID2D1Factory.h"

namespace VemraDX::test {
namespace {

constexpr auto Clockwise = D2D1_SWEEP_DIRECTION_CLOCKWISE;
constexpr auto CounterClockwise = D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE;
constexpr auto Large = D2D1_ARC_SIZE_LARGE;

std::shared_ptr<ID2D1Geometry> ArcFrom(D2D_POINT_2F start, const D2D1_ARC_SEGMENT& arc,
                                       D2D1_FILL_MODE mode = D2D1_FILL_MODE_WINDING) {
  const auto path = std::make_shared<ID2D1PathGeometry>();
  const auto sink = path->Open();
  sink->SetFillMode(mode);
  sink->BeginFigure(start);
  sink->AddArc(arc);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  sink->Close();
  return path;
}

void ExpectBounds(const ID2D1Geometry& geometry, D2D_RECT_F expected) {
  const D2D_RECT_F bounds = geometry.GetBounds();
  EXPECT_NEAR(bounds.left, expected.left, 0.02);
  EXPECT_NEAR(bounds.top, expected.top, 0.02);
  EXPECT_NEAR(bounds.right, expected.right, 0.02);
  EXPECT_NEAR(bounds.bottom, expected.bottom, 0.02);
}

TEST(Arc, HasTheTightBoundsOfThePartOfItsEllipse) {
  // Each arc starts at the origin. For a chord of 16 and radius 10 the centre lies sqrt(100 - 64)
  // = 6 from the chord, so the small arc rises 10 - 6 = 4 and the large one 10 + 6 = 16, while its
  // sides reach 8 - 10 = -2 and 8 + 10 = 18. Radii {2, 1} cannot span 40 and grow tenfold to {20,
  // 10}, which gives half an ellipse of height 10. A zero or huge radius leaves the straight
  // chord.
  const struct {
    const char* name;
    D2D1_ARC_SEGMENT arc;
    D2D_RECT_F bounds;
  } cases[] = {
      {"small, clockwise", {{16, 0}, {10, 10}}, {0, -4, 16, 0}},
      {"small, the other way", {{16, 0}, {10, 10}, 0, CounterClockwise}, {0, 0, 16, 4}},
      {"large, clockwise", {{16, 0}, {10, 10}, 0, Clockwise, Large}, {-2, -16, 18, 0}},
      {"large, the other way", {{16, 0}, {10, 10}, 0, CounterClockwise, Large}, {-2, 0, 18, 16}},
      {"radii too short", {{40, 0}, {2, 1}}, {0, -10, 40, 0}},
      {"negative radii", {{16, 0}, {-10, -10}}, {0, -4, 16, 0}},
      {"upright", {{20, 0}, {30, 10}, 90}, {0, -30, 20, 0}},
      // Half of an ellipse, along its long axis, which reaches sqrt((50^2 + 20^2) / 2) each way.
      {"slanted", {{70.7107F, 70.7107F}, {50, 20}, 45}, {0, -2.7235F, 73.4342F, 70.7107F}},
      {"radius 0", {{16, 8}, {0, 10}, 0, Clockwise, Large}, {0, 0, 16, 8}},
      {"huge radii", {{16, 8}, {1e30F, 1e30F}}, {0, 0, 16, 8}},
      {"ends at its start", {{0, 0}, {10, 10}, 0, Clockwise, Large}, {0, 0, 0, 0}},
  };
  for (const auto& [name, arc, bounds] : cases) {
    SCOPED_TRACE(name);
    ExpectBounds(*ArcFrom({0, 0}, arc), bounds);
  }
}

TEST(Union, LeavesItsOperandsAloneAndCanBeCombinedAgain) {
  const auto bow = [](float x) { return ArcFrom({x, 0}, {{x + 16, 0}, {10, 10}}); };
  // A bow covers x to x + 16, so left spans 0 to 116, right 200 to 316, and all of them 0 to 316.
  // The right pair is given in falling order, so the bounds cannot just come from the first and
  // last operand.
  const auto left = bow(0)->CombineWithGeometry(*bow(100));
  const auto right = bow(300)->CombineWithGeometry(*bow(200));
  const auto all = left->CombineWithGeometry(*right);
  ExpectBounds(*all, {0, -4, 316, 0});
  ExpectBounds(*left, {0, -4, 116, 0});
  const auto factory = D2D1CreateFactory({});
  ExpectBounds(*factory->CreateTransformedGeometry(*all, Matrix3x2F::Scale(1, 2)), {0, -8, 316, 0});
  // Under a turn the tight bounds are not those of the turned box.
  const Matrix3x2F turn = Matrix3x2F::Rotation(30) * Matrix3x2F::Translation(5, 7);
  EXPECT_EQ(all->GetBounds(turn), factory->CreateTransformedGeometry(*all, turn)->GetBounds());

  // A union takes only operands with the winding fill, and only paths that have been opened and
  // closed.
  EXPECT_RAISES(E_NOTIMPL, all->CombineWithGeometry(*ArcFrom({}, {}, D2D1_FILL_MODE_ALTERNATE)));
  EXPECT_RAISES(D2DERR_WRONG_STATE, all->CombineWithGeometry(ID2D1PathGeometry()));
}

// Copying the figures each time would take hours, and a recursive release would overflow the stack.
TEST(Union, GrowsVeryLongAndIsReleased) {
  const auto bow = ArcFrom({0, 0}, {{16, 0}, {10, 10}});
  auto trail = ArcFrom({-50, 0}, {{-34, 0}, {10, 10}});
  for (int i = 0; i < 500'000; ++i) trail = trail->CombineWithGeometry(*bow);
  // The left edge comes from the arc that began the trail and the right edge from the repeated
  // bow, so both ends of the chain still count.
  ExpectBounds(*trail, {-50, -4, 16, 0});
}

}  // namespace
}  // namespace VemraDX::test
