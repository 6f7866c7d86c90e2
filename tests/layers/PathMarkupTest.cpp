/*
 * Runs path strings through ParsePathMarkup into a sink that writes down each call it receives,
 * then compares that text and the returned HRESULT with a table. The same table runs twice, the
 * second time in a locale with a decimal comma, so a parser that reads numbers by the process
 * locale fails there.
 */
#include "vemra/layers/PathMarkup.h"

#include <clocale>
#include <sstream>

#include "support/Expect.h"
#include "support/Programs.h"
#include "vemra/platform/base/Globalization.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::test {
namespace {

class RecordingSink final : public ID2D1GeometrySink {
 public:
  // Unlike Note, this writes no leading space, so the expected texts can start with the mode. A
  // mode set after another call would run into the word before it and fail the comparison.
  void SetFillMode(D2D1_FILL_MODE mode) override {
    calls << (mode == D2D1_FILL_MODE_WINDING ? "winding" : "alternate");
  }
  // No row expects "flags", so a parser that sets segment flags fails.
  void SetSegmentFlags(D2D1_PATH_SEGMENT) override { Note("flags"); }
  void BeginFigure(D2D_POINT_2F start) override { Note("begin", {start}); }
  void AddLine(D2D_POINT_2F end) override { Note("line", {end}); }
  void AddBezier(D2D_POINT_2F a, D2D_POINT_2F b, D2D_POINT_2F end) override {
    Note("cubic", {a, b, end});
  }
  void AddQuadraticBezier(D2D_POINT_2F a, D2D_POINT_2F end) override {
    Note("quadratic", {a, end});
  }
  void AddArc(const D2D1_ARC_SEGMENT& arc) override {
    // The radii are passed as a second point to reuse Note: "A 10 20.5 30 1 0 40 50" gives "arc(40
    // 50)(10 20.5) 30 large ccw".
    Note("arc", {arc.point, {arc.size.width, arc.size.height}});
    calls << ' ' << arc.rotationAngle << (arc.arcSize == D2D1_ARC_SIZE_LARGE ? " large" : " small")
          << (arc.sweepDirection == D2D1_SWEEP_DIRECTION_CLOCKWISE ? " cw" : " ccw");
  }
  void EndFigure(D2D1_FIGURE_END end) override {
    Note(end == D2D1_FIGURE_END_CLOSED ? "closed" : "open");
  }
  // No row expects a bare "close", so closing the sink is left to the caller.
  void Close() override { Note("close"); }

  std::ostringstream calls;

 private:
  void Note(const char* call, std::initializer_list<D2D_POINT_2F> points = {}) {
    calls << ' ' << call;
    for (const auto [x, y] : points) calls << '(' << x << ' ' << y << ')';
  }
};

const struct {
  // Of the lowercase commands here only m adds to the current point: after "M 5 5", "m 10 0"
  // begins at 15 5, while "h 3" goes to x = 3.
  const wchar_t* markup;
  // Rows that fail still list the calls made before the error, so a figure may be begun and not
  // ended.
  const char* calls;
  HRESULT result = S_OK;
} Cases[] = {
    {L"", "", S_FALSE},
    {L"F0", "alternate"},
    {L"F", "alternate"},
    {L"F2 M 0 0", "", E_INVALIDARG},
    {L" F1 M 0 0", "alternate begin(0 0) open"},
    {L"F1M1.5,-2.25L1e2,+.5 3,4z", "winding begin(1.5 -2.25) line(100 0.5) line(3 4) closed"},
    {L"M 10 10 20 20", "alternate begin(10 10) open begin(20 20) open"},
    {L"m 5 5 m 10 0", "alternate begin(5 5) open begin(15 5) open"},
    {L"M 1 2 H 50 V 60 h 3 v 4 l 7 8 Z Z",
     "alternate begin(1 2) line(50 2) line(50 60) line(3 60) line(3 4) line(7 8) closed"},
    {L"M 0 0 L 10 0 Z m 5 5", "alternate begin(0 0) line(10 0) closed begin(15 5) open"},
    {L"M 9 9 c 1 2 3 4 5 6 H 0 q 1 2 3 4 V 0",
     "alternate begin(9 9) cubic(1 2)(3 4)(5 6) line(0 6) quadratic(1 2)(3 4) line(3 0) open"},
    {L"M 0 0 A 10 20.5 30 1 0 40 50 a 1 2 0 0.9 4294967296 3 4 H 0",
     "alternate begin(0 0) arc(40 50)(10 20.5) 30 large ccw arc(3 4)(1 2) 0 small cw line(0 4) "
     "open"},
    {L"M 0 0 S 1 2 3 4 t 9 H 5", "alternate begin(0 0) line(5 0) open"},
    {L"ML1 2H", "alternate line(1 2)"},
    {L"M x 7px L 1e999 \n2", "alternate begin(0 7) line(inf 2) open"},
    {L"M 0 0 L 10", "alternate begin(0 0)", E_INVALIDARG},
    {L"M 0 0 L 10-5", "alternate begin(0 0)", E_INVALIDARG},
    {L"M 0 0 L 10\n5", "alternate begin(0 0)", E_INVALIDARG},
    {L"M 0 0 L Z", "alternate begin(0 0)", E_INVALIDARG},
    {L"M 0 0 L 10 10  M 5 5", "alternate begin(0 0) line(10 10)", E_INVALIDARG},
    {L"M 0 , 0  1,,1", "alternate begin(0 0) open begin(1 1) open"},
};

void ExpectAllCases() {
  for (const auto& [markup, calls, result] : Cases) {
    SCOPED_TRACE(ToUtf8(markup));
    RecordingSink sink;
    EXPECT_EQ(ParsePathMarkup(markup, sink), result);
    EXPECT_EQ(sink.calls.str(), calls);
  }
}

TEST(PathMarkup, SendsItsFiguresToTheSink) {
  ExpectAllCases();
}

TEST(PathMarkup, ReadsTheSameUnderADecimalComma) {
  const TempFolder folder;
  Shell("localedef -i de_DE -f ISO-8859-1 " + folder / "comma");
  setenv("LOCPATH", folder.Path().c_str(), 1);
  // Set up before the assertions, which return early on failure, because the locale belongs to the
  // whole process. Declared after the folder, it also runs before the folder is destroyed.
  const ScopeExit restore([] {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  });
  ASSERT_NE(std::setlocale(LC_ALL, "comma"), nullptr);
  // Shows that the comma is in force: wcstod stops at the dot and returns 1. Otherwise the second
  // run would prove nothing.
  ASSERT_EQ(std::wcstod(L"1.5", nullptr), 1);
  ExpectAllCases();
}

}  // namespace
}  // namespace VemraDX::test
