/*
 * Checks outlined text from measuring through drawing to recovery from a lost device. The
 * fixture's layout and source work as a pair: Measure stores the text and style in the layout, and
 * Rendered draws whatever was measured last, so the order of these calls decides the picture. A
 * Fault makes one platform call fail a set number of times, which shows both how errors come out
 * and whether the call is made at all.
 */
#include "text/TextSupport.h"
#include "vemra/core/DeviceLoss.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXOutlineTextSource.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

struct Request {
  std::wstring text = L"Hello big world";
  Size available{Infinity, Infinity};
  TextWrapping wrapping = TextWrapping::NoWrap;
  // Four different sides, so that swapped ones show. They add 3 + 5 = 8 to the width and 4 + 6 =
  // 10 to the height.
  Thickness padding{3, 4, 5, 6};
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  TextAlignment alignment = TextAlignment::Left;
  double fontSize = 20;
  FontWeight weight = FontWeights::Normal;
  const wchar_t* family = Sans;
};

class OutlineText : public ::testing::Test {
 protected:
  Size Measure(const Request& r) const {
    return layout->Measure(
        r.horizontal, r.vertical, r.alignment, r.available, r.padding, r.fontSize, r.wrapping,
        r.family ? std::make_shared<FontFamily>(r.family) : nullptr, r.weight, r.text);
  }

  Picture Rendered() const {
    source->Render();
    return Picture(*source->Pixels());
  }

  // The new source replaces the fixture's, so a later Rendered without a size draws at this one's
  // size too.
  Picture Rendered(Size size, float scale = 1, bool isOpaque = false) {
    source = DXOutlineTextSource::CreateInstance(layout, size, scale, isOpaque);
    return Rendered();
  }

  const std::shared_ptr<DXOutlineTextLayout> layout = DXOutlineTextLayout::CreateInstance();
  std::shared_ptr<DXOutlineTextSource> source =
      DXOutlineTextSource::CreateInstance(layout, {200, 100}, 1, false);
};

TEST_F(OutlineText, MeasuresTheTextWithItsPadding) {
  const Size line = Measure({});
  const Size bare = Measure({.padding = {}});
  EXPECT_EQ(line, (Size{bare.Width + 8, bare.Height + 10}));
  // Widths are rounded up to whole units. An empty text still has the height of a line, and spaces
  // at the end add no width.
  EXPECT_EQ(line.Width, std::ceil(line.Width));
  EXPECT_EQ(Measure({.text = L""}), (Size{8, line.Height}));
  EXPECT_EQ(Measure({.text = L"Hello big world   "}), line);

  const auto lines = [&](TextWrapping wrapping, float width) {
    const Size size = Measure({.available = {width, 10}, .wrapping = wrapping});
    // Takes off the vertical padding of 10 and divides by the height of one bare line, which gives
    // the number of lines.
    return std::round((size.Height - 10) / bare.Height);
  };
  EXPECT_EQ(lines(TextWrapping::Wrap, line.Width), 1);
  // Rounding up added less than 1, so a width smaller by 1 is too narrow for the line.
  EXPECT_EQ(lines(TextWrapping::Wrap, line.Width - 1), 2);
  // Without room, Wrap puts each of the 5 + 3 + 5 = 13 letters on its own line, while
  // WrapWholeWords breaks only between the three words.
  EXPECT_EQ(lines(TextWrapping::Wrap, 0), 13);
  EXPECT_EQ(lines(TextWrapping::WrapWholeWords, 0), 3);
  EXPECT_EQ(lines(TextWrapping::NoWrap, 0), 1);
  EXPECT_EQ(lines(TextWrapping{}, 0), 1);

  const auto stretched = [&](Size available) {
    return Measure({.available = available,
                    .horizontal = HorizontalAlignment::Stretch,
                    .vertical = VerticalAlignment::Stretch});
  };
  // Stretching takes the available length where it is finite, but does not go below the text: the
  // height of 5 gives way to that of the line.
  EXPECT_EQ(stretched({500, 5}), (Size{500, line.Height}));
  EXPECT_EQ(stretched({Infinity, 300}), (Size{line.Width, 300}));
  EXPECT_EQ(Measure({.available = {500, 300}}), line);
}

TEST_F(OutlineText, KnowsOnlyTheNamedWeights) {
  const Size normal = Measure({});
  EXPECT_GT(Measure({.weight = FontWeights::Bold}).Width, normal.Width);
  // A weight between the named ones measures like Normal, not like its neighbour Bold.
  EXPECT_EQ(Measure({.weight = {701}}), normal);
}

TEST_F(OutlineText, KeepsItsFormatUntilTheStyleChanges) {
  // Tells whether a measure makes a new text format. Only then does it reach the failing call; one
  // that reuses the kept format succeeds.
  const auto makesAFormat = [&](const Request& request) {
    const Fault fault(Call::CreateTextFormat, E_FAIL);
    return Failed(ToHResult([&] { Measure(request); }));
  };
  for (const Request& other : {Request{.wrapping = TextWrapping::Wrap},
                               {.vertical = VerticalAlignment::Bottom},
                               {.alignment = TextAlignment::Right},
                               {.fontSize = 21},
                               {.weight = FontWeights::Bold},
                               {.family = Mono}}) {
    // Brings back the default style, so that each request in the list differs from the kept format
    // in one trait. Text and padding are no part of it.
    Measure({});
    EXPECT_FALSE(makesAFormat({.text = L"Other", .padding = {}}));
    EXPECT_TRUE(makesAFormat(other));
  }
  Measure({});
  const Picture before = Rendered();
  layout->ReleaseTextFormat();
  // After the release even an unchanged style needs a new format. The measure fails here, yet the
  // next render still shows the earlier text.
  EXPECT_TRUE(makesAFormat({}));
  EXPECT_TRUE(LooksLike(Rendered(), before));
}

TEST_F(OutlineText, AFailedMeasureKeepsTheEarlierText) {
  EXPECT_RAISES(E_INVALIDARG, Measure({.family = nullptr}));
  // Nothing has been measured successfully yet, so the render gives a blank image.
  EXPECT_EQ(Rendered().BoundsOfContent(), Rect{});
  Measure({});
  const Picture before = Rendered();
  // A negative side, two that are not finite, and one that is finite as a double but too large for
  // a float.
  for (const double side : {-100.0, double{NAN}, double{Infinity}, 1e300}) {
    SCOPED_TRACE(side);
    EXPECT_RAISES(E_INVALIDARG, Measure({.text = L"x", .padding = {side, 0, 0, 0}}));
    EXPECT_RAISES(E_INVALIDARG, Measure({.text = L"x", .padding = {0, 0, 0, side}}));
  }
  EXPECT_RAISES(E_INVALIDARG, Measure({.text = L"x", .fontSize = 0}));
  EXPECT_TRUE(LooksLike(Rendered(), before));

  // A huge font is measured without an error, but nothing of it shows in the picture.
  EXPECT_GT(Measure({.fontSize = 1e30}).Height, 1e30);
  EXPECT_EQ(Rendered().BoundsOfContent(), Rect{});
}

TEST_F(OutlineText, DrawsABandOfOneDipAroundTheFill) {
  const Size size = Measure({.text = L"I", .fontSize = 60});
  // With a transparent outline only the fill is visible, which gives the edges that the band is
  // measured from.
  layout->SetOutlineColor(Transparent);
  const Rect fill = Rendered(size, 4).BoundsOfContent(Transparent, 127);
  EXPECT_EQ(CentreOf(Rendered()), Black);

  layout->SetOutlineColor(Red);
  layout->SetFillColor(Blue);
  const Picture picture = Rendered();
  EXPECT_TRUE(IsNear(picture.BoundsOfContent(Transparent, 127),
                     {fill.X - 4, fill.Y - 4, fill.Width + 8, fill.Height + 8}, 0));
  const auto left = static_cast<int>(fill.X);
  const auto bottom = static_cast<int>(fill.Bottom());
  // At a scale of 4 the band is 4 pixels wide and lies outside the fill: 2 pixels left of the edge
  // is outline, 1 pixel right of it is already fill.
  EXPECT_EQ(picture.At(left - 2, bottom - 20), Red);
  EXPECT_EQ(picture.At(left + 1, bottom - 20), Blue);
  // The baseline lies between two rows of pixels.
  EXPECT_EQ(picture.At(left + 5, bottom - 1), Blue);
  EXPECT_EQ(picture.At(left + 5, bottom), Red);
}

TEST_F(OutlineText, OutlinesCurvesHolesAndEmoji) {
  Measure({.text = L"O", .fontSize = 60});
  // The hole of the letter stays open, neither filled nor covered by the outline.
  EXPECT_EQ(CentreOf(Rendered()), Transparent);
  for (const wchar_t* text : {L"O", L"\u65E5", GreenApple}) {
    Measure({.text = text, .fontSize = 60});
    const Picture picture = Rendered();
    EXPECT_GT(picture.CountPixels(Black), 200) << text;
    EXPECT_GT(picture.CountPixels(White, 100), 50) << text;
  }
}

TEST_F(OutlineText, AlignsWithinTheSourceAndFitsTheMeasuredSize) {
  const Size size = Measure({.text = L"one two  ", .wrapping = TextWrapping::Wrap});
  const Rect home = Rendered().BoundsOfContent();
  // A source of exactly the measured size must not wrap the text again, so the content lies where
  // it does in the roomy source.
  EXPECT_EQ(Rendered(size).BoundsOfContent(), home);

  Measure({.text = L"one two",
           .vertical = VerticalAlignment::Bottom,
           .alignment = TextAlignment::Center});
  // Centring gives half of the extra width, 100 / 2 = 50, and bottom alignment all of the extra
  // height, 30.
  EXPECT_TRUE(IsNear(Rendered({size.Width + 100, size.Height + 30}).BoundsOfContent(),
                     {home.X + 50, home.Y + 30, home.Width, home.Height}, 1));
  // Justified text takes the whole available width instead of the width of its words.
  EXPECT_EQ(Measure({.available = {120, 0},
                     .wrapping = TextWrapping::Wrap,
                     .alignment = TextAlignment::Justify})
                .Width,
            120);
}

TEST_F(OutlineText, TheImageHasWholePixelsThatAHostCanKeep) {
  EXPECT_EQ(source->Pixels(), nullptr);
  Measure({});
  // 100.3 x 1.5 = 150.45 is rounded up to 151 pixels, and 20 x 1.5 gives 30.
  EXPECT_EQ(Rendered({100.3F, 20}, 1.5).Size(), (SizeU{151, 30}));
  const auto kept = source->Pixels();
  Measure({.text = L""});
  EXPECT_EQ(Rendered().BoundsOfContent(), Rect{});
  // The image from before still shows its text, so a render does not draw into pixels that were
  // already handed out.
  EXPECT_GT(Picture(*kept).BoundsOfContent().Width, 100);

  // The text is empty here, so all 10 x 10 pixels show the black ground of an opaque source.
  EXPECT_EQ(Rendered({10, 10}, 1, true).CountPixels(Black), 100);

  source = DXOutlineTextSource::CreateInstance(layout, {0, 20}, 1, false);
  // An empty size is no error: the render succeeds and leaves no image.
  source->Render();
  EXPECT_EQ(source->Pixels(), nullptr);
  for (const float width : {-5.0F, Infinity, std::nanf(""), 1e6F}) {
    EXPECT_RAISES(E_INVALIDARG, Rendered({width, 20}));
  }
  EXPECT_RAISES(E_INVALIDARG, DXOutlineTextSource::CreateInstance(nullptr, {1, 1}, 1, false));
}

TEST_F(OutlineText, ALostDeviceIsReplacedWithinTheRender) {
  Measure({});
  const Picture expected = Rendered();
  // Leaves a blank image behind while the layout holds the default text again, so a matching
  // picture must come from the next render and not from old pixels.
  const auto wipe = [&] {
    Measure({.text = L""});
    Rendered();
    Measure({});
  };
  wipe();
  platform::testing::RemoveDevices();
  EXPECT_TRUE(LooksLike(Rendered(), expected));

  for (const auto& [call, loss] : {std::pair{Call::BeginSurfaceDraw, DXGI_ERROR_DEVICE_RESET},
                                   {Call::EndDraw, D2DERR_RECREATE_TARGET},
                                   {Call::EndSurfaceDraw, DXGI_ERROR_DEVICE_REMOVED}}) {
    wipe();
    {
      // With one loss fewer than there are attempts, the last attempt succeeds and the caller sees
      // no error.
      const Fault fault(call, loss, MaxDeviceAttempts - 1);
      EXPECT_TRUE(LooksLike(Rendered(), expected));
    }
    const Fault fault(call, loss, MaxDeviceAttempts + 1);
    EXPECT_TRUE(IsDeviceRemovedOrReset(ToHResult([&] { source->Render(); })));
    // One planned loss is left over, which proves that the render tried exactly MaxDeviceAttempts
    // times before it gave up.
    EXPECT_EQ(fault.Remaining(), 1);
  }
}

TEST_F(OutlineText, AnyOtherFailureIsRaisedAndTheNextRenderWorks) {
  Measure({});
  const Picture expected = Rendered();
  for (const Call call :
       {Call::CreateDevice, Call::BeginSurfaceDraw, Call::CreateBitmap, Call::CreateTextLayout,
        Call::CreateBrush, Call::EndDraw, Call::EndSurfaceDraw}) {
    SCOPED_TRACE(static_cast<int>(call));
    // Without its device the source must make everything again, so the calls that create things
    // are reached in each round.
    source->ReleaseDevice();
    const Fault fault(call, E_OUTOFMEMORY);
    EXPECT_RAISES(E_OUTOFMEMORY, source->Render());
    // The fault fails a single call, so this render passes although the fault is still in scope.
    EXPECT_TRUE(LooksLike(Rendered(), expected));
  }
}

TEST_F(OutlineText, ValidatingRendersOnlyAfterALoss) {
  // Before the first render these calls have nothing to act on, and none of them makes an image.
  source->ValidateDevice();
  source->TrimDevice();
  source->ReleaseDevice();
  EXPECT_EQ(source->Pixels(), nullptr);

  source->Render();
  const auto empty = source->Pixels();
  Measure({});
  source->TrimDevice();
  source->ValidateDevice();
  // The text has changed since, but the device is still good, so validating keeps the very same
  // image.
  EXPECT_EQ(source->Pixels(), empty);
  // Now the device is out of date, and validating draws the text that was measured in the
  // meantime.
  platform::testing::ReplaceAdapter();
  source->ValidateDevice();
  const auto drawn = source->Pixels();
  EXPECT_GT(Picture(*drawn).BoundsOfContent().Width, 100);

  source->ReleaseDevice();
  platform::testing::ReplaceAdapter();
  source->ValidateDevice();
  // A released source has no device that could be lost, so a replaced adapter causes no new
  // render.
  EXPECT_EQ(source->Pixels(), drawn);
}

TEST(OutlineTextRenderer, DrawsBarsWithAThinOutline) {
  const auto holder = DXImageRenderer::CreateInstance(100, 100);
  ID2D1DeviceContext& context = holder->GetResourceTransit()->GetResources()->GetDeviceContext();
  DXOutlineTextRenderer renderer;
  EXPECT_EQ(renderer.DrawUnderline(nullptr, {}, {}), E_POINTER);

  DrawScope drawing(context);
  context.SetTransform(Matrix3x2F::Scale(2, 2));
  // The bar starts at (10, 20 - 8) and measures 30 x 4. Scaled by 2, it fills 60 x 8 pixels from
  // (20, 24), and an outline of one pixel on each side makes that 62 x 10 from (19, 23).
  EXPECT_EQ(renderer.DrawStrikethrough(&context, {10, 20}, {30, 4, -8}), S_OK);
  EXPECT_EQ(drawing.End(), S_OK);
  const Picture picture(*context.GetBitmap()->surface->pixels);
  EXPECT_EQ(picture.BoundsOfContent(), (Rect{19, 23, 62, 10}));
  EXPECT_EQ(picture.CountPixels(Black), 60 * 8);
}

}  // namespace
}  // namespace VemraDX::test
