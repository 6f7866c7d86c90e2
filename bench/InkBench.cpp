#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include <cairo.h>

#include "Comparison.h"
#include "vemra/VemraDX.h"
#include "vemra/ink/DXVariableWidthStroke.h"

namespace VemraDX::bench {
namespace {

using Strokes = std::vector<std::shared_ptr<VariableWidthStroke>>;

constexpr SizeU Screen{1920, 1080};
constexpr Size Canvas{Screen.width, Screen.height};
constexpr Color Ink{255, 20, 60, 200};

// Pen strokes that wander over the whole canvas, in steps of 4 and with widths from 2 to 8.
Strokes Scribbles(int count, int pointsEach) {
  std::mt19937 random;
  std::uniform_real_distribution<float> unit;
  Strokes strokes;
  for (int i = 0; i < count; ++i) {
    THICK_POINT_2F at{unit(random) * Canvas.Width, unit(random) * Canvas.Height};
    float heading = unit(random) * 2 * std::numbers::pi_v<float>;
    std::vector<THICK_POINT_2F> points;
    for (int j = 0; j < pointsEach; ++j) {
      heading += unit(random) - 0.5F;
      at = {at.x + 4 * std::cos(heading), at.y + 4 * std::sin(heading),
            5 + 3 * std::sin(static_cast<float>(i + j) / 8)};
      points.push_back(at);
    }
    strokes.push_back(
        VariableWidthStroke::CreateInstance(NewGuid(), VariableWidthStrokeType::Pen, Ink));
    strokes.back()->SetPoints(
        {reinterpret_cast<const std::uint8_t*>(points.data()), points.size() * sizeof at});
  }
  return strokes;
}

std::shared_ptr<IInkObjectDataSet> DataSetOf(const Strokes& strokes) {
  return InkObjectDataSet::CreateInstance(
      Vector<std::shared_ptr<IInkObject>>::CreateInstance({strokes.begin(), strokes.end()}), 1,
      Canvas);
}

struct Sheet {
  Sheet() { renderer->AddLayer(ink); }

  explicit Sheet(const Strokes& strokes) : Sheet() {
    ink->LoadDataSet(DataSetOf(strokes));
    renderer->Render(0);
  }

  /// Circles the middle of the screen, once in 63 points.
  DXInkPoint Circling() const {
    const float angle = static_cast<float>(points) / 10;
    return {960 + 300 * std::cos(angle), 540 + 300 * std::sin(angle), points * 8000};
  }

  /// Goes back and forth over a spot of 80 x 60, as when shading it.
  DXInkPoint Shading() const {
    const auto at = static_cast<float>(points);
    return {960 + 40 * std::sin(at * 0.9F), 540 + 30 * std::sin(at * 0.23F), points * 8000};
  }

  /// Flicks back and forth through a spot in long straight strokes, with a turn now and then.
  DXInkPoint Flicking() const {
    const float turn = static_cast<float>(points / 4) * 0.7F;
    const float along = std::array{1.0F, 0.0F, -1.0F, 0.0F}[points % 4] * 250;
    return {960 + along * std::cos(turn), 540 + along * std::sin(turn), points * 8000};
  }

  double SecondsForNextPoint(DXInkPoint (Sheet::*path)() const = &Sheet::Circling) {
    ++points;
    const DXInkPoint point = (this->*path)();
    return Seconds([&] {
      ink->AddPoint(point, 1);
      renderer->Render(0);
    });
  }

  /// Adds points without a pass between them, and then one pass.
  void Feed(int count, DXInkPoint (Sheet::*path)() const) {
    for (int i = 0; i < count; ++i) {
      ++points;
      ink->AddPoint((this->*path)(), 1);
    }
    renderer->Render(0);
  }

  const std::shared_ptr<DXImageRenderer> renderer =
      DXImageRenderer::CreateInstance(Screen.width, Screen.height);
  const std::shared_ptr<DXInkLayer> ink = DXInkLayer::CreateInstance(
      renderer->GetResourceTransit(), DXViewportOrder::CreateInstance(Canvas));
  std::uint64_t points = 0;
};

using Begin = std::function<void(DXInkLayer&)>;

const Begin Pen = [](DXInkLayer& ink) { ink.BeginPenStroke(Ink, 5); };
const Begin Line = [](DXInkLayer& ink) { ink.BeginLineStroke(Ink, 5); };
const Begin Eraser = [](DXInkLayer& ink) { ink.BeginEraserStroke(12); };

// A point of one stroke that has gone over the same spot for 10,000 points, against the 10th to
// the 60th of such a stroke: what a point costs must not grow with the stroke.
Trial LatePoint(const Begin& begin, DXInkPoint (Sheet::*path)() const = &Sheet::Shading) {
  const Strokes earlier = Scribbles(50, 20);
  const auto late = std::make_shared<Sheet>(earlier);
  const auto early = std::make_shared<Sheet>(earlier);
  begin(*late->ink);
  // With a pass now and then, as a stroke that is drawn has.
  for (int i = 0; i < 200; ++i) late->Feed(50, path);
  return [=] {
    if (early->points % 60 == 0) {
      early->ink->EndStroke();
      begin(*early->ink);
      early->Feed(9, path);
    }
    return Sample{late->SecondsForNextPoint(path), early->SecondsForNextPoint(path)};
  };
}

// A point of a line whose every piece comes from 30,000 pixels beyond one side of the screen and
// goes as far beyond the other, against one whose pieces go from edge to edge: what lies beyond
// the screen must cost next to nothing.
Trial FarPoint() {
  const auto jumping = [](float beyond) {
    return [beyond](const Sheet& sheet) {
      const float side = sheet.points % 2 == 0 ? -1.0F : 1.0F;
      return DXInkPoint{960 + side * (960 + beyond), 500 + static_cast<float>(sheet.points % 97),
                        sheet.points * 8000};
    };
  };
  const auto far = std::make_shared<Sheet>(Scribbles(50, 20));
  const auto across = std::make_shared<Sheet>(Scribbles(50, 20));
  for (const auto& sheet : {far, across}) sheet->ink->BeginLineStroke(Ink, 5);
  const auto next = [](Sheet& sheet, const auto& path) {
    ++sheet.points;
    const DXInkPoint point = path(sheet);
    return Seconds([&] {
      sheet.ink->AddPoint(point, 1);
      sheet.renderer->Render(0);
    });
  };
  for (int i = 0; i < 200; ++i) {
    next(*far, jumping(30'000));
    next(*across, jumping(0));
  }
  return [=] { return Sample{next(*far, jumping(30'000)), next(*across, jumping(0))}; };
}

// What clear ink costs more than opaque ink, a few hundred points into the same path.
Trial PointAgainstPen(const Begin& begin) {
  const Strokes earlier = Scribbles(50, 20);
  const auto subject = std::make_shared<Sheet>(earlier);
  const auto pen = std::make_shared<Sheet>(earlier);
  begin(*subject->ink);
  Pen(*pen->ink);
  for (const auto& sheet : {subject, pen}) sheet->Feed(300, &Sheet::Circling);
  return [=] { return Sample{subject->SecondsForNextPoint(), pen->SecondsForNextPoint()}; };
}

Trial NewPoint() {
  const auto full = std::make_shared<Sheet>(Scribbles(10'000, 20));
  const auto nearlyEmpty = std::make_shared<Sheet>(Scribbles(10, 20));
  for (const auto& sheet : {full, nearlyEmpty}) {
    sheet->ink->BeginPenStroke(Ink, 5);
    // The first points give no curve yet.
    for (int i = 0; i < 3; ++i) sheet->SecondsForNextPoint();
  }
  return [=] { return Sample{full->SecondsForNextPoint(), nearlyEmpty->SecondsForNextPoint()}; };
}

void DrawWithCairo(cairo_t* cairo, const Strokes& strokes) {
  cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cairo, Ink.R / 255.0, Ink.G / 255.0, Ink.B / 255.0);
  for (const auto& stroke : strokes) {
    const std::vector<THICK_POINT_2F> points = stroke->Points().From(0);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      if (const auto quad = SegmentQuad(points[i], points[i + 1])) {
        for (const auto& [x, y] : *quad) cairo_line_to(cairo, x, y);
        cairo_fill(cairo);
      }
    }
    for (const auto& [x, y, width] : points) {
      cairo_arc(cairo, x, y, width / 2, 0, 2 * std::numbers::pi);
      cairo_fill(cairo);
    }
  }
}

Trial Redraw() {
  const Strokes strokes = Scribbles(1000, 100);
  const auto sheet = std::make_shared<Sheet>(strokes);
  const Handle<cairo_surface_t, cairo_surface_destroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Screen.width, Screen.height));
  const std::shared_ptr<cairo_t> cairo(cairo_create(surface.get()), cairo_destroy);
  return [=] {
    // Loading a stroke again changes the order, so everything is drawn anew.
    sheet->ink->LoadDataSet(DataSetOf({strokes.front()}));
    return Sample{Seconds([&] { sheet->renderer->Render(0); }),
                  Seconds([&] { DrawWithCairo(cairo.get(), strokes); })};
  };
}

Trial Load() {
  const auto perStroke = [](int count) {
    return [count, dataSet = DataSetOf(Scribbles(count, 4))] {
      const Sheet sheet;
      const double seconds = Seconds([&] {
        sheet.ink->LoadDataSet(dataSet);
        sheet.ink->LoadDataSet(dataSet);
      });
      return seconds / count;
    };
  };
  return [many = perStroke(100'000), few = perStroke(10'000)] { return Sample{many(), few()}; };
}

const Comparison point("ink_point", 1.2, 200, NewPoint);
const Comparison redraw("ink_redraw", 0.5, 9, Redraw);
const Comparison load("ink_load", 2, 11, Load);
const Comparison lateLine("ink_late_point/line", 1.5, 41, [] { return LatePoint(Line); });
const Comparison lateEraser("ink_late_point/eraser", 1.5, 41, [] { return LatePoint(Eraser); });
const Comparison lateThin("ink_late_point/thin_line_flicking", 1.5, 41, [] {
  return LatePoint([](DXInkLayer& ink) { ink.BeginLineStroke(Ink, 1); }, &Sheet::Flicking);
});
const Comparison latePen("ink_late_point/pen", 1.5, 41, [] { return LatePoint(Pen); });
const Comparison farPoint("ink_far_point", 2, 41, FarPoint);
const Comparison eraser("ink_eraser_point", 1.5, 41, [] { return PointAgainstPen(Eraser); });

}  // namespace
}  // namespace VemraDX::bench
