/*
 * Checks text layout through the DirectWrite and Direct2D interfaces: line breaking, tabs,
 * alignment, shaping, font fallback, zoom and extreme input. Format and Layout build the objects
 * with defaults, and a test changes fields of its format before passing it on. Results are read
 * from the metrics and hit tests, or from a picture that Drawn renders into a fresh 400 x 300
 * pixel buffer. Many expectations compare two layouts that should look alike, so they don't depend
 * on stored images.
 */
#include <future>

#include "text/TextSupport.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/text/IDWriteFactory.h"

namespace VemraDX::test {
namespace {

constexpr float Em = 20;

// Returns the format by value, so a test can change its fields without touching any other.
IDWriteTextFormat Format(const wchar_t* family = Sans, float size = Em,
                         const wchar_t* locale = L"en-US") {
  return *DWriteCreateFactory()->CreateTextFormat(family, DWRITE_FONT_WEIGHT_NORMAL, size, locale);
}

// The infinite default box means that lines end only at explicit breaks. The text is a view, so it
// may contain a null character.
IDWriteTextLayout Layout(std::wstring_view text, const IDWriteTextFormat& format = Format(),
                         D2D_SIZE_F box = {Infinity, Infinity}) {
  return *DWriteCreateFactory()->CreateTextLayout(text, format, box);
}

float WidthOf(std::wstring_view text, const IDWriteTextFormat& format = Format()) {
  return Layout(text, format).GetMetrics().width;
}

// The text starts at 10, 10 before the transform is applied, so a transform moves and scales that
// offset too.
Picture Drawn(const IDWriteTextLayout& layout, const Matrix3x2F& transform = {},
              D2D1_FACTORY_TYPE threading = D2D1_FACTORY_TYPE_SINGLE_THREADED) {
  const auto pixels = std::make_shared<PixelBuffer>(SizeU{400, 300});
  const auto target = D2D1CreateFactory(threading)->CreateDeviceContext(nullptr);
  target->SetTarget(target->CreateBitmapFromDxgiSurface(std::make_shared<IDXGISurface>(pixels),
                                                        {.options = D2D1_BITMAP_OPTIONS_TARGET}));
  DrawScope drawing(*target);
  target->SetTransform(transform);
  target->DrawTextLayout({10, 10}, layout, ID2D1SolidColorBrush({0, 0, 0, 1}),
                         D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
  // Ended by hand, so that the result is checked and the drawing is complete before the pixels are
  // copied.
  EXPECT_EQ(drawing.End(), S_OK);
  return Picture(*pixels);
}

TEST(TextLayout, BreaksLinesAsTheWrappingModeSays) {
  constexpr auto Wrap = DWRITE_WORD_WRAPPING_WRAP;
  constexpr auto Whole = DWRITE_WORD_WRAPPING_WHOLE_WORD;
  constexpr auto Never = DWRITE_WORD_WRAPPING_NO_WRAP;
  // In a font of fixed pitch, so that widths can be counted in characters.
  const struct {
    const wchar_t* text;
    DWRITE_WORD_WRAPPING wrapping;
    float box, lines, width, withSpaces;
  } cases[] = {
      {L"", Wrap, 0, 1, 0, 0},
      {L"  ", Wrap, 0, 1, 0, 2},
      {L"abc de", Wrap, Infinity, 1, 6, 6},
      {L"abc de", Wrap, 5, 2, 3, 4},
      {L"abc de", Never, 2, 1, 6, 6},
      {L"abc de   ", Wrap, 6, 1, 6, 9},
      {L"a b   cd", Wrap, 3, 2, 3, 6},
      {L"abcdefg h", Wrap, 3, 3, 3, 3},
      {L"abcdefg h", Whole, 3, 2, 7, 8},
      {L"abc", Wrap, 0, 3, 1, 1},
      {L"x\u0301y\u0301", Wrap, 0, 2, 1, 1},
      {L"ab-cd", Whole, 4, 2, 3, 3},
      {L"a\r\nbb\rc\u2028d\n", Never, 0, 5, 2, 2},
  };
  const float cell = WidthOf(L"m", Format(Mono));
  for (const auto& expected : cases) {
    SCOPED_TRACE(::testing::Message() << expected.text << " in " << expected.box);
    IDWriteTextFormat format = Format(Mono);
    format.wordWrapping = expected.wrapping;
    format.lineSpacing = {30, 20};
    const auto metrics = Layout(expected.text, format, {expected.box * cell, 0}).GetMetrics();
    EXPECT_FLOAT_EQ(metrics.height, expected.lines * 30);
    EXPECT_NEAR(metrics.width, expected.width * cell, 0.01);
    EXPECT_NEAR(metrics.widthIncludingTrailingWhitespace, expected.withSpaces * cell, 0.01);
  }
}

// Stops are 4 em apart, at 80 and 160 here. One i is short of the first stop; five m's are past
// it, so their tab goes on to the second.
TEST(TextLayout, TabsReachTheNextStop) {
  EXPECT_NEAR(WidthOf(L"i\tx"), 4 * Em + WidthOf(L"x"), 0.01);
  EXPECT_NEAR(WidthOf(L"mmmmm\tx"), 8 * Em + WidthOf(L"x"), 0.01);
}

TEST(TextLayout, JustifiesAllLinesButTheLast) {
  IDWriteTextFormat format = Format(Mono);
  format.textAlignment = DWRITE_TEXT_ALIGNMENT_JUSTIFIED;
  format.lineSpacing = {30, 20};
  // The long word does not fit behind "H H", so that pair becomes the first line and is stretched
  // to 120. The second line is the last and keeps its natural width, which ends short of 119.
  const auto layout = Layout(L"H H HHHHHHH H", format, {120, 100});
  EXPECT_NEAR(Drawn(layout).BoundsOfContent().Right(), 10 + 120, 2);
  EXPECT_TRUE(layout.HitTestPoint({119, 15}));
  EXPECT_FALSE(layout.HitTestPoint({119, 45}));
}

TEST(TextLayout, AlignsWithinTheTextItselfWhenTheBoxIsInfinite) {
  IDWriteTextFormat format = Format();
  format.textAlignment = DWRITE_TEXT_ALIGNMENT_TRAILING;
  format.paragraphAlignment = DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
  // With no finite edge to align to, the widest line sets the width. The short first line moves to
  // its right end, so a point near the left misses.
  const auto layout = Layout(L"i\nmmm", format);
  EXPECT_EQ(layout.GetMetrics().left, 0);
  EXPECT_EQ(layout.GetMetrics().top, 0);
  EXPECT_TRUE(layout.HitTestPoint({layout.GetMetrics().width - 1, 5}));
  EXPECT_FALSE(layout.HitTestPoint({1, 5}));
}

TEST(TextLayout, ShapesAndReorders) {
  EXPECT_LT(WidthOf(L"AV"), WidthOf(L"A") + WidthOf(L"V") - 0.5) << "kerning";
  // Each text beside its glyphs, spelled out and forced to run from left to right.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"a \u05D0\u05D1 12 \u05D2 b", L"\u202Da \u05D2 12 \u05D1\u05D0 b"},
      {L"\u0628\u064A\u062A", L"\u202D\uFE96\uFEF4\uFE91"},
      {L"\u05D0(\u05D1)\u05D2", L"\u202D\u05D2(\u05D1)\u05D0"},
  };
  for (const auto& [text, visual] : cases) {
    EXPECT_TRUE(LooksLike(Drawn(Layout(text)), Drawn(Layout(visual)), 16)) << text;
  }

  // Lines are broken first: the word that comes first stays on the first line.
  EXPECT_TRUE(LooksLike(Drawn(Layout(L"\u05D0\u05D0 \u05D1\u05D1", Format(), {35, 0})),
                        Drawn(Layout(L"\u05D0\u05D0\n\u05D1\u05D1"))));
}

TEST(TextLayout, FallsBackToOtherFonts) {
  EXPECT_NEAR(WidthOf(L"\u65E5\u672C\u8A9E"), 3 * Em, 0.01);
  // Two different characters must look different, which rules out one common box for missing
  // glyphs.
  EXPECT_FALSE(LooksLike(Drawn(Layout(L"\u65E5")), Drawn(Layout(L"\u672C"))));
  // Lines may break between these characters without a space: 2.5 em hold two of them.
  EXPECT_NEAR(Layout(L"\u65E5\u672C\u8A9E", Format(), {2.5 * Em, 0}).GetMetrics().width, 2 * Em,
              0.01);
  // The same character has different shapes in Japanese and Chinese, so the locale must reach the
  // choice of font.
  EXPECT_FALSE(LooksLike(Drawn(Layout(L"\u76F4", Format(Sans, Em, L"ja-JP"))),
                         Drawn(Layout(L"\u76F4", Format(Sans, Em, L"zh-CN")))));
  for (const wchar_t* missing : {L"No Such Family", L""}) {
    EXPECT_EQ(WidthOf(L"Fallback", Format(missing)), WidthOf(L"Fallback", Format(L"sans-serif")));
  }
}

TEST(TextLayout, LooksTheSameAtEveryZoom) {
  const std::wstring text = std::wstring(L"illegible ") + GreenApple;
  // Moves the start of the text to 0, 0 first; otherwise the scale by 8 would carry it from 10 to
  // 80. Size 5 times 8 then has to match size 40.
  const auto back = Matrix3x2F::Translation(-10, -10);
  EXPECT_TRUE(LooksLike(Drawn(Layout(text, Format(Sans, 5)), back * Matrix3x2F::Scale(8, 8)),
                        Drawn(Layout(text, Format(Sans, 40)), back), 16));
}

TEST(TextLayout, MovesByFractionsOfAPixel) {
  for (const wchar_t* text : {L"H", GreenApple}) {
    // The average x of the ink, weighted by alpha. Snapping to whole pixels would shift it by 0 or
    // 1 instead of 0.3.
    const auto centreOfInk = [&](float shift) {
      const Picture picture = Drawn(Layout(text), Matrix3x2F::Translation(shift, 0));
      double moment = 0;
      double mass = 0;
      for (int i = 0; i < 50 * 50; ++i) {
        moment += picture.At(i % 50, i / 50).A * (i % 50);
        mass += picture.At(i % 50, i / 50).A;
      }
      return moment / mass;
    };
    EXPECT_NEAR(centreOfInk(0.3F) - centreOfInk(0), 0.3, 0.1) << text;
  }
}

TEST(TextLayout, IsTheSameFromAnyThreadAndInBands) {
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += L"Words, \u65E5\u672C \u05D0\u05D1 \U0001F34F ";
  const auto draw = [&](D2D1_FACTORY_TYPE threading) {
    return Drawn(Layout(text, Format(), {380, 0}), {}, threading);
  };
  std::vector<std::future<Picture>> others;
  for (int i = 0; i < 3; ++i) {
    // The async policy starts a thread for each drawing; a deferred one would run only inside
    // get().
    others.push_back(std::async(std::launch::async, draw, D2D1_FACTORY_TYPE_MULTI_THREADED));
  }
  const Picture plain = draw(D2D1_FACTORY_TYPE_SINGLE_THREADED);
  EXPECT_GT(plain.BoundsOfContent().Height, 250);
  for (auto& other : others) EXPECT_TRUE(LooksLike(other.get(), plain, 16));
}

TEST(TextLayout, ShowsWhatIsNoCharacterAndWhatFollowsIt) {
  const Picture replaced = Drawn(Layout(L"a\uFFFDz"));
  // Two lone surrogates, the value just past the last code point, and a negative one. Each has to
  // look like U+FFFD, with the z still drawn behind it.
  for (const std::int32_t code : {0xD800, 0xDC00, 0x110000, -1}) {
    const std::wstring text{L'a', static_cast<wchar_t>(code), L'z'};
    EXPECT_TRUE(LooksLike(Drawn(Layout(text)), replaced)) << code;
  }
  // The explicit length keeps the null character in the view; it must take no width and not end
  // the text.
  EXPECT_NEAR(WidthOf({L"a\0z", 3}), WidthOf(L"az"), 0.01);
  EXPECT_GT(Drawn(Layout(L"\U0010FFFD")).BoundsOfContent().Width, 0) << "a glyph that no font has";
}

TEST(TextLayout, TakesAnySizeThatIsPositiveAndFinite) {
  const std::wstring text = std::wstring(L"\u2588 H") + GreenApple;
  for (const float size : {1e-30F, 0.01F, 1e4F, 2e5F, 1e9F, 3e38F}) {
    const auto layout = Layout(text, Format(Sans, size), {300, 200});
    EXPECT_GT(layout.GetMetrics().height, size) << size;
    const Picture picture = Drawn(layout);
    if (size == 1e4F) {
      // At this size the block covers the whole neighbourhood of the point, so it must be solid
      // black.
      EXPECT_EQ(picture.At(200, 200), Black);
    }
    // Shifts by half the size, so the middle of the huge glyph falls on the target instead of its
    // corner.
    Drawn(Layout(GreenApple, Format(Sans, size)), Matrix3x2F::Translation(-size / 2, -size / 2));
  }
  for (const float size : {0.0F, -1.0F, Infinity, std::nanf("")}) {
    EXPECT_RAISES(E_INVALIDARG, Format(Sans, size));
  }
  // Zero and infinity are valid box sides, as other tests use them; negative values and NaN are
  // not.
  EXPECT_RAISES(E_INVALIDARG, Layout(L"a", Format(), {-1, 0}));
  EXPECT_RAISES(E_INVALIDARG, Layout(L"a", Format(), {0, std::nanf("")}));
}

TEST(TextLayout, HoldsALineFarLongerThanAnyTarget) {
  const auto layout = Layout(std::wstring(100'000, L'H'), Format(Mono));
  EXPECT_NEAR(layout.GetMetrics().width / WidthOf(L"H", Format(Mono)), 100'000, 1);
  // The ink is cut off at the target's right edge, 400; the 4 allow for a gap between letters
  // there.
  EXPECT_NEAR(Drawn(layout).BoundsOfContent().Right(), 400, 4);
}

}  // namespace
}  // namespace VemraDX::test
