/*
 * Compares two text layers with each other and with coordinates worked out by hand: one takes its
 * look when it is created, the other is filled property by property. Setting holds one look, and
 * Drawn renders it through both layers, checks that they agree and returns the picture other tests
 * use as their reference. The Offscreen fixtures render one pass for each Shown call, while the
 * TestPanel tests step a display loop to cover presents, transforms, hit tests and device loss.
 * Where a fault is armed, the order of reference picture, fault and pass matters.
 */
#include "support/RecordingLayer.h"
#include "support/TestPanel.h"
#include "text/TextSupport.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/layers/DXDebugLayer.h"
#include "vemra/layers/DXTextLayer.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

constexpr Size Box{400, 200};

std::shared_ptr<SolidColorBrush> BrushOf(Color color) {
  return std::make_shared<SolidColorBrush>(color);
}

// Tests fill the fields by position, as in Drawn({L"H"}), and by name, so their order counts: C++
// wants named fields in declaration order, and the short forms need the text first.
struct Setting {
  std::wstring text = L"HH";
  TextAlignment horizontal = TextAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  // Left, top, right, bottom. All four differ, so a mix-up of two sides moves the text or the
  // background. Of the box they leave 400 - 10 - 30 = 360 across and 200 - 20 - 6 = 174 down.
  Thickness padding{10, 20, 30, 6};
  Color foreground = Black;
  Color background = Transparent;
  double fontSize = 40;
};

// The default viewport equals Box, so one layer unit is one pixel on a 400 x 200 target. A smaller
// viewport enlarges the drawing.
std::shared_ptr<DXInstantTextLayer> InstantLayer(const std::shared_ptr<DXResourceTransit>& transit,
                                                 const Setting& s,
                                                 Rect viewport = {0, 0, Box.Width, Box.Height}) {
  return DXInstantTextLayer::CreateInstance(transit, s.text, Mono, Box, s.fontSize, s.padding,
                                            viewport, s.foreground, s.horizontal, s.vertical,
                                            s.background);
}

// Carries over each field of the setting through its own property. A new field has to be passed on
// here and in InstantLayer, or Drawn would compare two different looks.
std::shared_ptr<DXTextLayer> PropertyLayer(const std::shared_ptr<DXResourceTransit>& transit,
                                           const Setting& s) {
  auto layer = DXTextLayer::CreateInstance(transit, Box);
  // Without this nothing would be drawn: ACopyHasTheDefaultsAndDrawsByThem shows a fresh layer
  // staying hidden until it is set.
  layer->IsVisible(true);
  layer->Text(s.text);
  layer->FontFamily(std::make_shared<FontFamily>(Mono));
  layer->FontSize(s.fontSize);
  layer->Padding(s.padding);
  layer->Foreground(BrushOf(s.foreground));
  layer->Background(BrushOf(s.background));
  layer->TextAlignment(s.horizontal);
  layer->VerticalAlignment(s.vertical);
  return layer;
}

// What both layers draw for the setting; they have to agree.
Picture Drawn(const Setting& setting) {
  // The second layer takes the first one's place under the same id, so each picture shows one
  // layer alone. A mismatch fails the calling test but does not stop it, and the instant layer's
  // picture is returned either way.
  const auto renderer = DXImageRenderer::CreateInstance(400, 200);
  const Guid id = renderer->AddLayer(InstantLayer(renderer->GetResourceTransit(), setting));
  const Picture instant = Picture::Of(*renderer);
  renderer->ReplaceLayer(id, PropertyLayer(renderer->GetResourceTransit(), setting));
  EXPECT_TRUE(LooksLike(Picture::Of(*renderer), instant));
  return instant;
}

// How far apart two characters of the fixed-pitch font are drawn.
float Pitch() {
  // The right edge of the ink includes the blank margin beside the glyph. Subtracting one H from
  // eleven cancels that margin and leaves ten whole pitches.
  const auto right = [](const wchar_t* text) { return Drawn({text}).BoundsOfContent().Right(); };
  return (right(L"HHHHHHHHHHH") - right(L"H")) / 10;
}

TEST(TextLayers, PlaceTheTextAndItsBackgroundByTheAlignments) {
  using H = TextAlignment;
  using V = VerticalAlignment;
  // The text is two cells wide. A hugging background adds the side padding of 10 + 30 and 12 more,
  // which lie right of left-aligned text, left of right-aligned text, and 6 on each side of
  // centred text. It hugs only under V::Center; the other cases span all 400. Vertically, the
  // bottom shift is 174 - 48 = 126, centring halves it to 63, and the background is 48 + 20 + 6 =
  // 74 high.
  const float width = 2 * Pitch();
  const float spare = 360 - width;
  const float hugging = width + 40 + 12;
  // The padding leaves 360 x 174, and one line is 48 high.
  const struct {
    H horizontal;
    V vertical;
    Point shift;
    Rect background;
  } cases[] = {
      {H::Left, V::Top, {0, 0}, {0, 0, 400, 74}},
      {H::Justify, V::Stretch, {0, 0}, {0, 0, 400, 74}},
      {H::Right, V::Bottom, {spare, 126}, {0, 126, 400, 74}},
      {H::Left, V::Center, {0, 63}, {0, 63, hugging, 74}},
      {H::Center, V::Center, {spare / 2, 63}, {spare / 2 - 6, 63, hugging, 74}},
      {H::Right, V::Center, {spare, 63}, {spare - 12, 63, hugging, 74}},
  };
  const Rect home = Drawn({}).BoundsOfContent();
  EXPECT_EQ(home.Bottom(), 20 + 40) << "the baseline lies one font size below the padding";
  EXPECT_NEAR(home.X + home.Width / 2, 10 + width / 2, 1);
  for (const auto& [horizontal, vertical, shift, background] : cases) {
    Setting setting{.horizontal = horizontal, .vertical = vertical};
    EXPECT_TRUE(IsNear(Drawn(setting).BoundsOfContent(),
                       {home.X + shift.X, home.Y + shift.Y, home.Width, home.Height}, 1.5));
    // With invisible text the bounds of the content are those of the background, so the same
    // helper now measures that.
    setting.foreground = Transparent;
    setting.background = Blue;
    EXPECT_TRUE(IsNear(Drawn(setting).BoundsOfContent(), background, 1.5));
    EXPECT_EQ(Drawn(setting).CountPixels(Black), 0);
  }
}

// Lines stay 48 apart, 1.2 times the font size of 40, even when the middle line holds characters
// that come from fallback fonts. The bottom of the last H therefore moves by 48 for each line
// added above it.
TEST(TextLayers, KeepTheLinePitchWhateverFontsALineHolds) {
  const float first = Drawn({L"H"}).BoundsOfContent().Bottom();
  EXPECT_EQ(Drawn({L"H\n\u65E5\U0001F34F\nH"}).BoundsOfContent().Bottom(), first + 2 * 48);
  EXPECT_EQ(Drawn({L"HHHHHHHHHH HHHHHHHHHH"}).BoundsOfContent().Bottom(), first + 48);
  // Padding that leaves no room puts each character on a line of its own.
  EXPECT_EQ(Drawn({.padding = {10, 20, 500, 500}}).BoundsOfContent().Bottom(), first + 48);
}

TEST(TextLayers, ShowNothingForABlankTextButCountOtherSpaces) {
  // Vertical centring makes the background hug the text, so its width tells which spaces were
  // counted. Under Top it would be 400 wide for any text that shows.
  const auto background = [](const wchar_t* text) {
    return Drawn({.text = text, .vertical = VerticalAlignment::Center, .background = Blue})
        .BoundsOfContent();
  };
  EXPECT_EQ(background(L""), Rect{});
  EXPECT_EQ(background(L" "), Rect{});
  EXPECT_EQ(background(L"  "), background(L"HH"));
  EXPECT_EQ(background(L"H  "), background(L"HHH"));
}

TEST(InstantTextLayer, MapsItsViewportAndFollowsTheView) {
  const Rect home = Drawn({}).BoundsOfContent();
  TestPanel view({400, 200});
  view.panel->AddLayer(InstantLayer(view.transit, {}, {10, 20, 100, 100}));
  view.Load();
  // The 100 x 100 viewport grows by the smaller of 400 / 100 and 200 / 100, which is 2. It then
  // covers 200 x 200 and is centred, leaving (400 - 200) / 2 = 100 on the left. Its own origin,
  // 10, 20, is subtracted before scaling.
  const Rect fitted{100 + (home.X - 10) * 2, (home.Y - 20) * 2, home.Width * 2, home.Height * 2};
  EXPECT_TRUE(IsNear(view.Shown().BoundsOfContent(), fitted, 2));

  // The view's offset is applied after the fit, so 30 and 40 are added unscaled.
  view.panel->SetTransform(1, 1, 30, 40);
  view.Step();
  EXPECT_TRUE(IsNear(view.Shown().BoundsOfContent(),
                     {fitted.X + 30, fitted.Y + 40, fitted.Width, fitted.Height}, 2));
}

TEST(InstantTextLayer, RedrawsOnceForEachNewText) {
  TestPanel view({400, 200});
  const auto layer = InstantLayer(view.transit, {});
  const auto other = std::make_shared<RecordingLayer>(view.transit, Transparent);
  view.panel->AddLayer(layer);
  view.panel->AddLayer(other);
  view.Load();
  const int presents = view.display->PresentCount();
  // Setting the text it already has must not cause a present.
  layer->Text(L"HH");
  view.Step();
  EXPECT_EQ(view.display->PresentCount(), presents);

  // The change outlasts a pass that another layer calls off.
  other->ready = false;
  layer->Text(L"new");
  view.Step();
  other->ready = true;
  view.Step();
  EXPECT_TRUE(LooksLike(view.Shown(), Drawn({L"new"})));

  // A single space is a real change and clears the picture. Together with "new" that makes two
  // presents; the unchanged text and the pass called off add none.
  layer->Text(L" ");
  view.Step();
  EXPECT_EQ(view.Shown().BoundsOfContent(), Rect{});
  EXPECT_EQ(view.display->PresentCount(), presents + 2);
}

class Offscreen : public ::testing::Test {
 protected:
  Picture Shown(double seconds = 0) const { return Picture::Of(*renderer, seconds); }

  // Has to be declared before transit, which is initialised from it.
  const std::shared_ptr<DXImageRenderer> renderer = DXImageRenderer::CreateInstance(400, 200);
  const std::shared_ptr<DXResourceTransit> transit = renderer->GetResourceTransit();
};

using InstantTextFailure = Offscreen;

TEST_F(InstantTextFailure, WithoutAFormatTheLayerDrawsNothingAndHoldsNothingBack) {
  // Size 0 gives no text format. Update reports false until adding the layer has tried and failed
  // to make its resources, then true, so the layer no longer delays a pass. The blue background is
  // not drawn either.
  const auto layer = InstantLayer(transit, {.background = Blue, .fontSize = 0});
  EXPECT_FALSE(layer->Update({}));
  EXPECT_RAISES(E_INVALIDARG, renderer->AddLayer(layer));
  EXPECT_TRUE(layer->Update({}));
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});
}

TEST_F(InstantTextFailure, AFailedLayoutIsTriedAgain) {
  const auto layer = InstantLayer(transit, {});
  renderer->AddLayer(layer);
  Shown();
  layer->Text(L"new");
  const Fault fault(Call::CreateTextLayout, E_OUTOFMEMORY);
  EXPECT_RAISES(E_OUTOFMEMORY, Shown());
  // Drawn on its own, before the reference: the arguments of a call are evaluated in no fixed
  // order, and Drawn also creates text layouts, so it could run into the armed fault first. The
  // fault is still in scope here, so this retry passes only if it strikes a single time.
  const Picture second = Shown();
  EXPECT_TRUE(LooksLike(second, Drawn({L"new"})));
}

// The layer is reported once, where it was refused, and keeps no other layer from being made.
TEST_F(InstantTextFailure, ANewTargetMakesTheLayersAboveItAllTheSame) {
  EXPECT_RAISES(E_INVALIDARG, renderer->AddLayer(InstantLayer(transit, {.fontSize = 0})));
  renderer->AddLayer(InstantLayer(transit, {}));
  // Taken before the fault below is armed, because Drawn makes a renderer of its own.
  const Picture expected = Drawn({});
  ASSERT_TRUE(LooksLike(Shown(), expected));

  EXPECT_RAISES(E_INVALIDARG, renderer->Resize(0, 10));  // The renderer's own failure.
  EXPECT_NO_THROW(renderer->Resize(400, 200));
  EXPECT_TRUE(LooksLike(Shown(), expected));
  // Losing the device while the new target is made must stay inside Resize, and the next picture
  // must still be complete.
  const Fault lost(Call::CreateRenderTarget, DXGI_ERROR_DEVICE_REMOVED);
  EXPECT_NO_THROW(renderer->Resize(400, 200));
  EXPECT_TRUE(LooksLike(Shown(), expected));
}

using DebugLayer = Offscreen;

TEST_F(DebugLayer, ShowsTheTimeInRedAtTheBottomRight) {
  const Guid id = renderer->AddLayer(DXDebugLayer::CreateInstance(transit, Box));
  const Picture atFirst = Shown(0);
  const Picture later = Shown(12.5);
  EXPECT_GT(later.CountPixels(Red), 500);

  // The time is expected with six decimals, so 12.5 seconds reads 12.500000. The reference is an
  // instant layer with the same font, padding and corner, put in the debug layer's place.
  const auto expected = DXInstantTextLayer::CreateInstance(
      transit, L"0.000000", L"Arial", Box, 50, {20, 20, 20, 20}, {0, 0, 400, 200}, Red,
      TextAlignment::Right, VerticalAlignment::Bottom, Transparent);
  renderer->ReplaceLayer(id, expected);
  EXPECT_TRUE(LooksLike(atFirst, Shown()));
  expected->Text(L"12.500000");
  EXPECT_TRUE(LooksLike(later, Shown()));
}

class TextLayer : public Offscreen {
 protected:
  // The base class and layer are initialised before this body runs, so the renderer and the
  // finished layer both exist here.
  TextLayer() { renderer->AddLayer(layer); }

  const std::shared_ptr<DXTextLayer> layer = PropertyLayer(transit, {});
};

TEST_F(TextLayer, EachPropertyShowsInTheNextPass) {
  Setting now;
  // Each entry changes the layer and records the same value in now, so Drawn(now) is the expected
  // picture. Changes add up, so the order counts: hiding the layer matches an empty text, and a
  // null background matches a transparent one.
  const std::function<void()> changes[] = {
      [&] { layer->Text(now.text = L"Other"); },
      [&] { layer->FontSize(now.fontSize = 25); },
      [&] { layer->Foreground(BrushOf(now.foreground = Red)); },
      [&] { layer->Background(BrushOf(now.background = Blue)); },
      [&] { layer->TextAlignment(now.horizontal = TextAlignment::Right); },
      [&] { layer->VerticalAlignment(now.vertical = VerticalAlignment::Center); },
      [&] {
        layer->Padding(now.padding = {1, 2, 3, 4});
      },
      [&] { layer->Background(nullptr), now.background = Transparent; },
      [&] { layer->IsVisible(false), now.text = L""; },
  };
  Shown();
  for (const auto& change : changes) {
    // The pass before must have used up the last change, or a stale mark would hide a property
    // that fails to set its own.
    EXPECT_FALSE(layer->IsDirty(0));
    change();
    EXPECT_TRUE(LooksLike(Shown(), Drawn(now))) << "change " << &change - changes;
  }
}

TEST_F(TextLayer, ACopyHasTheDefaultsAndDrawsByThem) {
  layer->FontFamily(nullptr);
  layer->Padding({});
  const Picture withNullFamily = Shown();
  EXPECT_FALSE(LooksLike(withNullFamily, Drawn({.padding = {}})));

  // The copy keeps the size of the original but not its text, font family or visibility.
  const auto copy = Query<DXTextLayer>(layer->CreateLayer(transit), "not a text layer");
  EXPECT_EQ(copy->GetSize(), Box);
  EXPECT_EQ(copy->Text(), L"");
  EXPECT_EQ(copy->FontFamily()->Source(), L"Segoe UI");
  EXPECT_FALSE(copy->IsDirty(0));
  EXPECT_FALSE(copy->Update({}));
  renderer->ClearLayers();
  renderer->AddLayer(copy);
  copy->Text(L"HH");
  copy->Foreground(BrushOf(Black));
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});
  copy->IsVisible(true);
  // The copy was given only text, foreground and visibility. To match, its default font size must
  // be 40 and its padding zero, and a null family must draw like the default one.
  EXPECT_TRUE(LooksLike(Shown(), withNullFamily));
}

TEST_F(TextLayer, ReadsABrushOnlyWhenItIsSet) {
  Shown();
  // Recolouring the brush after it was set neither marks the layer dirty nor shows up when the
  // device resources are made again: the text stays black.
  layer->Foreground()->Color(Red);
  layer->Background(nullptr);  // It was transparent already.
  EXPECT_FALSE(layer->IsDirty(0));
  layer->CreateDeviceResources();
  EXPECT_TRUE(LooksLike(Shown(), Drawn({})));
}

TEST_F(TextLayer, ThePlaceholderIsTheBackgroundAlone) {
  layer->Background(BrushOf(Blue));
  layer->VerticalAlignment(VerticalAlignment::Center);
  const Rect withText = Shown().BoundsOfContent();
  layer->ShowOnlyTextPlaceholder(true);
  EXPECT_EQ(Shown().BoundsOfContent(), withText);
  EXPECT_EQ(Shown().CountPixels(Black), 0);
  layer->Text(L" ");
  // A blank text has no width here, which leaves the padding of 40 and the extra 12. One line of
  // height remains, 48 + 26 = 74, centred at 63.
  EXPECT_EQ(Shown().BoundsOfContent(), (Rect{0, 63, 40 + 12, 74}));
  layer->ShowOnlyTextPlaceholder(false);
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});
}

TEST_F(TextLayer, OpacityFadesTextEmojiAndBackground) {
  layer->Text(GreenApple);
  const Color apple = CentreOf(Shown());
  EXPECT_EQ(apple.A, 255);
  EXPECT_GT(apple.G, apple.B + 50);
  EXPECT_NEAR(Shown().BoundsOfContent().Height, 40, 10);

  layer->Opacity(0.5);
  // Pixels hold colours already multiplied by alpha, so half opacity halves every channel: 255
  // becomes about 128 in alpha and in blue.
  const auto half = [](std::uint8_t value) { return static_cast<std::uint8_t>(value / 2); };
  EXPECT_TRUE(IsNear(CentreOf(Shown()), {128, half(apple.R), half(apple.G), half(apple.B)}));
  layer->Text(L"\u2588");
  EXPECT_TRUE(IsNear(CentreOf(Shown()), {128, 0, 0, 0}));
  layer->Background(BrushOf(Blue));
  // Far right and above the top padding, so only the background is there.
  EXPECT_TRUE(IsNear(Shown().At(390, 5), {128, 0, 0, 128}));
}

// Update takes up "one", and Draw then runs while "two" is already set. Draw must not clear that
// newer change, or the last pass would keep showing "one".
TEST_F(TextLayer, AChangeBetweenUpdateAndDrawIsStillOwed) {
  Shown();
  layer->Text(L"one");
  ASSERT_TRUE(layer->Update({}));
  layer->Text(L"two");
  {
    // The block ends this drawing scope before Shown starts a pass of its own.
    const DrawScope drawing(transit->GetResources()->GetDeviceContext());
    layer->Draw();
  }
  EXPECT_TRUE(LooksLike(Shown(), Drawn({L"two"})));
}

// Each fault sits on a call that the change after it has no need for: new text can keep the
// format, a new foreground the layout, and a new opacity the brush. None of the passes may raise.
TEST_F(TextLayer, RebuildsOnlyWhatChangedAndRecoversFromAFailure) {
  Shown();
  {
    const Fault noFormat(Call::CreateTextFormat, E_FAIL);
    layer->Text(L"new");
    Shown();
    const Fault noLayout(Call::CreateTextLayout, E_FAIL);
    layer->Foreground(BrushOf(Red));
    Shown();
    const Fault noBrush(Call::CreateBrush, E_FAIL);
    // An opacity above 1 has to look like full opacity, as the final comparison expects.
    layer->Opacity(2);
    Shown();
  }
  layer->FontSize(0);
  EXPECT_EQ(Shown().BoundsOfContent(), Rect{});
  // The point lies inside the first line at size 40, which runs from 20 to 68, so it misses only
  // because nothing is laid out.
  EXPECT_FALSE(layer->HitTest({20, 40}));
  layer->FontSize(1e30);
  Shown();
  layer->FontSize(40);
  EXPECT_TRUE(LooksLike(Shown(), Drawn({.text = L"new", .foreground = Red})));
}

TEST(TextLayerOnAPanel, HitsItsLinesWhereTheyAreDrawnBeforeTheZoom) {
  TestPanel view({300, 100});
  // Full blocks fill their cells, so the ink shows where the line is.
  const auto layer = PropertyLayer(view.transit, {L"\u2588\u2588\u2588\n\u2588",
                                                  TextAlignment::Right, VerticalAlignment::Center});
  view.panel->AddLayer(layer);
  EXPECT_EQ(layer->GetContentBounds(), Rect{});
  // The 400 x 200 box is shown at half size from x = 50, so this point is 340, 100 in the box.
  // That is on the first line, since two lines of 48 centred in 174 start at 20 + 39 = 59. Before
  // loading it still misses.
  EXPECT_FALSE(layer->HitTest({220, 50}));
  view.Load();
  EXPECT_EQ(layer->GetContentBounds(), (Rect{50, 0, 200, 100}));
  const Picture picture = view.Shown();

  // Neither the zoom nor hiding the layer may change the hits, so they are compared with the
  // picture taken before both.
  view.panel->SetTransform(2, 2, -150, 0);
  view.Step();
  EXPECT_FALSE(LooksLike(view.Shown(), picture));
  layer->IsVisible(false);
  view.Step();
  int hits = 0;
  // Starting at 2 and stopping at 97 and 297 keeps the samples two pixels away inside the 300 x
  // 100 picture.
  for (int y = 2; y < 98; ++y) {
    for (int x = 2; x < 298; ++x) {
      const auto hasInk = [&](int dx, int dy) { return picture.At(x + dx, y + dy).A != 0; };
      // Counts the inked pixels among four around the point. Only 0 and 4 are judged; 1 to 3 mean
      // an edge, where smoothing leaves the answer open.
      const int corners = hasInk(-2, -2) + hasInk(2, -2) + hasInk(-2, 2) + hasInk(2, 2);
      if (corners % 4 != 0) continue;  // At an edge.
      const bool isHit = layer->HitTest({x + 0.5F, y + 0.5F});
      ASSERT_EQ(isHit, corners == 4) << x << ", " << y;
      hits += isHit;
    }
  }
  EXPECT_GT(hits, 500);
}

TEST(TextLayerOnAPanel, BothLayersSurviveTheLossOfTheDevice) {
  TestPanel view({400, 200});
  const auto layer = PropertyLayer(view.transit, {});
  view.panel->AddLayer(layer);
  view.panel->AddLayer(InstantLayer(view.transit, {.vertical = VerticalAlignment::Bottom}));
  view.Load();
  const Picture before = view.Shown();
  const int presents = view.display->PresentCount();
  platform::testing::RemoveDevices();
  // Looks the same as full opacity but marks the layer as changed, so a pass is due that has to
  // recover the device.
  layer->Opacity(2);
  ASSERT_TRUE(view.RunUntil([&] { return view.display->PresentCount() > presents; }));
  EXPECT_TRUE(LooksLike(view.Shown(), before));
}

// Loading the panel and replacing its device make every layer again. These events raise nothing
// for the one that cannot be made: it draws nothing, and the panel draws the others.
TEST(TextLayerOnAPanel, AnInstantLayerThatCannotBeMadeHoldsBackNoOtherLayer) {
  TestPanel view({400, 200});
  const auto above = std::make_shared<RecordingLayer>(view.transit, Red);
  // The panel is not loaded yet, so adding the layer raises nothing, unlike on a loaded panel.
  view.panel->AddLayer(InstantLayer(view.transit, {.fontSize = -5}));
  view.panel->AddLayer(above);
  // Succeeds once the given colour fills the whole frame, which also proves that the layer below
  // added nothing on top.
  const auto shows = [&](Color colour) {
    above->color = colour;
    above->dirty = true;
    return view.RunUntil(
        [&] { return view.ShowsAFrame() && view.Shown().CountPixels(colour) == 400 * 200; });
  };

  EXPECT_NO_THROW(view.Load());
  EXPECT_TRUE(shows(Red));
  EXPECT_TRUE(view.RunUntil([&] { return view.panel->IsFirstFrameRendered(); }));

  platform::testing::RemoveDevices();
  above->color = Green;
  above->dirty = true;
  view.display->Tick();
  view.display->WaitUntilParked();
  EXPECT_NO_THROW(view.panel->Dispatcher().ProcessEvents());
  // Blue was not used before, so a frame from before the loss cannot satisfy this.
  EXPECT_TRUE(shows(Blue));
}

// A size or padding that cannot be used must not stop the loop or keep the other layers from
// drawing.
TEST(TextLayerOnAPanel, ValuesThatCannotBeUsedStopNothingElse) {
  TestPanel view({400, 200});
  const auto below = std::make_shared<RecordingLayer>(view.transit, White);
  const auto layer = PropertyLayer(view.transit, {});
  view.panel->AddLayer(below);
  view.panel->AddLayer(layer);
  view.Load();
  const Picture withText = view.Shown();
  ASSERT_GT(withText.CountPixels(Black), 100);
  const auto shown = [&](Color colour) {
    below->color = colour;
    below->dirty = true;
    view.Step();
    return view.Shown().CountPixels(colour);
  };
  constexpr int everyPixel = 400 * 200;

  // A font size of 0 is refused when the layer is added, a padding that is not a number already
  // when it is created.
  EXPECT_RAISES(E_INVALIDARG, view.panel->AddLayer(InstantLayer(view.transit, {.fontSize = 0})));
  EXPECT_RAISES(E_INVALIDARG, InstantLayer(view.transit, {.padding = {NAN, 0, 0, 0}}));
  const int red = shown(Red);
  EXPECT_TRUE(red > 0 && red < everyPixel) << "red under the text: " << red;
  // Each pass shows another colour, so that a frame left over from before cannot pass.
  bool green = false;
  // As a float, 1e39 becomes infinite and 1e-50 becomes zero. 3e38 still fits, but 1.2 times that,
  // the line pitch, does not. Each size must leave the layer blank, so the colour below fills
  // every pixel.
  for (const double size : {0.0, -5.0, double{NAN}, double{Infinity}, 1e39, 3e38, 1e-50}) {
    layer->FontSize(size);
    EXPECT_EQ(shown((green = !green) ? Green : Blue), everyPixel) << size;
  }
  layer->FontSize(40);
  layer->Padding({0, NAN, 0, 0});
  // Takes the colour that the last pass of the loop did not use.
  EXPECT_EQ(shown(green ? Blue : Green), everyPixel);
  layer->Padding(Setting{}.padding);
  EXPECT_EQ(shown(White), withText.CountPixels(White));
  EXPECT_TRUE(LooksLike(view.Shown(), withText));
}

}  // namespace
}  // namespace VemraDX::test
