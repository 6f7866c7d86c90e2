/*
 * Renders scenes into memory and checks the pixels, either against values worked out by hand or
 * against a second rendering by a simpler route. The simpler route is a single-threaded factory
 * for whole drawings, and separate fills for the command lists handed straight to DrawBand. Both
 * renderings must get the same input, so random generators have fixed seeds and are restarted
 * inside the drawing, or the commands are built once and used twice. Errors made while drawing
 * surface when the drawing ends, which Drawn turns into exceptions.
 */
#include <cmath>
#include <random>

#include "support/Expect.h"
#include "support/Picture.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/graphics/detail/Band.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace VemraDX::test {
namespace {

using Context = ID2D1RenderTarget;

// The default type is the multi-threaded one, so tests that name no type go through it, and the
// single-threaded type serves as the reference.
Picture Drawn(SizeU size, const std::function<void(Context&)>& draw,
              D2D1_FACTORY_TYPE type = D2D1_FACTORY_TYPE_MULTI_THREADED) {
  const auto bitmap = IWICImagingFactory().CreateBitmap(size);
  const auto context = D2D1CreateFactory(type)->CreateWicBitmapRenderTarget(*bitmap);
  // The drawing has to be ended before the pixels are read. End also returns the errors gathered
  // during the drawing, and the tests of misuse rely on them being thrown here.
  DrawScope drawing(*context);
  draw(*context);
  ThrowIfFailed(drawing.End(), "Cannot draw");
  return Picture(*bitmap->GetPixels());
}

ID2D1SolidColorBrush Brush(Color color) {
  return ID2D1SolidColorBrush(ColorToColorF(color));
}

std::shared_ptr<ID2D1Bitmap> BitmapOf(Context& context, const Picture& picture) {
  const PixelBuffer& pixels = picture.Pixels();
  return context.CreateBitmapFromWicBitmap(
      *IWICImagingFactory().CreateBitmapFromMemory(pixels.Size(), pixels.Format(), pixels.Stride(),
                                                   pixels.Bytes()),
      {});
}

// Red on the left, blue on the right.
Picture TwoColours() {
  return Drawn({8, 8}, [](Context& context) {
    context.Clear(ColorToColorF(Red));
    context.FillRectangle({4, 0, 8, 8}, Brush(Blue));
  });
}

// One drawing call of a random kind, with numbers from `number`.
void DrawSomething(Context& context, std::mt19937& random, const std::function<float()>& number,
                   const ID2D1Bitmap& bitmap) {
  const auto unit = [&] { return static_cast<float>(random() % 256) / 255; };
  const auto point = [&] { return D2D_POINT_2F{number(), number()}; };
  const ID2D1SolidColorBrush brush({unit(), unit(), unit(), unit()});
  // The sides come in no order, so the left may lie beyond the right and the top below the bottom.
  const D2D_RECT_F rect{number(), number(), number(), number()};
  const auto path = context.GetFactory().CreatePathGeometry();
  const auto sink = path->Open();
  sink->BeginFigure(point());
  sink->AddLine(point());
  sink->AddBezier(point(), point(), point());
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->Close();

  // Source-over is listed three times, so it is used for three calls in five. The blend stays set
  // on the context after this function returns.
  constexpr D2D1_PRIMITIVE_BLEND blends[] = {
      D2D1_PRIMITIVE_BLEND_SOURCE_OVER, D2D1_PRIMITIVE_BLEND_SOURCE_OVER,
      D2D1_PRIMITIVE_BLEND_SOURCE_OVER, D2D1_PRIMITIVE_BLEND_COPY, D2D1_PRIMITIVE_BLEND_MAX};
  context.SetPrimitiveBlend(blends[random() % std::size(blends)]);
  // The choice is kept, because the pop must match the push: a clip left open makes the end of the
  // drawing fail.
  const bool clipped = random() % 4 == 0;
  if (clipped) context.PushAxisAlignedClip({number(), number(), number(), number()});
  switch (random() % 6) {
    case 0: context.FillRectangle(rect, brush); break;
    case 1: context.FillEllipse({point(), number() / 4, number() / 4}, brush); break;
    case 2: context.FillGeometry(*path, brush); break;
    case 3: context.DrawGeometry(*path, brush, number() / 20); break;
    case 4:
      context.DrawGeometry(*path, brush, number() / 20,
                           {D2D1_CAP_STYLE_ROUND, D2D1_LINE_JOIN_ROUND});
      break;
    default: context.DrawBitmap(bitmap, rect, random() % 2 == 0 ? 1 : unit());
  }
  if (clipped) context.PopAxisAlignedClip();
}

TEST(Drawing, BandsAgreeWithOneThread) {
  const Picture source = TwoColours();
  for (unsigned seed = 0; seed < 8; ++seed) {
    const auto draw = [&](Context& context) {
      // Starting the generator in here gives both renderings the same calls.
      std::mt19937 random(seed);
      // Gives -50 to 449.9, so on a target of 400 by 401 shapes also cross the edges or miss it
      // altogether.
      const auto number = [&] { return static_cast<float>(random() % 5000) / 10 - 50; };
      const auto bitmap = BitmapOf(context, source);
      for (int i = 0; i < 40; ++i) {
        // Two calls in three are not turned. The others turn by -2.5 to about 22.5 degrees.
        context.SetTransform(Matrix3x2F::Rotation(i % 3 == 0 ? number() / 20 : 0));
        DrawSomething(context, random, number, *bitmap);
      }
    };
    // A seam would be a whole row of 400 pixels.
    EXPECT_TRUE(LooksLike(Drawn({400, 401}, draw),
                          Drawn({400, 401}, draw, D2D1_FACTORY_TYPE_SINGLE_THREADED), 4, 20))
        << "seed " << seed;
  }
}

// Far more calls than are recorded at once: the parts are replayed in bands while the next one is
// recorded, with colours that come back, clips, and each blend.
TEST(Drawing, ALongDrawingInBandsAgreesWithOneThread) {
  const auto draw = [](Context& context) {
    std::mt19937 random(7);
    const auto number = [&] { return static_cast<float>(random() % 6000) / 10 - 50; };
    const Color colours[] = {Red, Blue, Green, {128, 200, 40, 90}, {255, 0, 0, 0}};
    const D2D1_PRIMITIVE_BLEND blends[] = {D2D1_PRIMITIVE_BLEND_SOURCE_OVER,
                                           D2D1_PRIMITIVE_BLEND_SOURCE_OVER,
                                           D2D1_PRIMITIVE_BLEND_COPY, D2D1_PRIMITIVE_BLEND_MAX};
    context.Clear(ColorToColorF(White));
    for (int i = 0; i < 100'000; ++i) {
      const ID2D1SolidColorBrush brush = Brush(colours[random() % std::size(colours)]);
      // Index 3, the maximum, comes up once in 97 calls. Otherwise a third of the calls copy and
      // the rest use source-over.
      context.SetPrimitiveBlend(blends[i % 97 == 0 ? 3 : random() % 3]);
      // The first 50 of each 1000 calls are clipped, so the clip changes now and then between long
      // runs without one.
      const bool clipped = i % 1000 < 50;
      if (clipped) context.PushAxisAlignedClip({100, 80, 400, 300});
      const D2D_POINT_2F at{number(), number()};
      if (random() % 2 == 0) {
        // With numbers from -50 to 549.9 the radii run from 0.5 to about 6.5 across and from 0.67
        // to about 4.67 down, so the shapes stay small.
        context.FillEllipse({at, 1 + number() / 100, 1 + number() / 150}, brush);
      } else {
        context.FillRectangle({at.x, at.y, at.x + number() / 50, at.y + number() / 70}, brush);
      }
      if (clipped) context.PopAxisAlignedClip();
    }
  };
  EXPECT_TRUE(LooksLike(Drawn({500, 500}, draw),
                        Drawn({500, 500}, draw, D2D1_FACTORY_TYPE_SINGLE_THREADED)));
}

D2D_RECT_F ExtentOf(const D2D1_ELLIPSE& e) {
  return {e.point.x - e.radiusX, e.point.y - e.radiusY, e.point.x + e.radiusX,
          e.point.y + e.radiusY};
}

// The pixels that a shape of this extent may touch under the matrix, as the recording finds them.
platform::detail::PixelBox BoundsOf(const D2D_RECT_F& extent, const cairo_matrix_t& m,
                                    const platform::detail::PixelBox& clip) {
  // The box starts inside out, so the first corner sets all four sides. All four corners are
  // mapped, since a turn or a mirror can make any of them the outermost. The result is rounded
  // outwards with one pixel to spare: 10.5 to 12.25 becomes 9 to 14.
  double corners[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const double x : {extent.left, extent.right}) {
    for (const double y : {extent.top, extent.bottom}) {
      const double deviceX = m.xx * x + m.xy * y + m.x0;
      const double deviceY = m.yx * x + m.yy * y + m.y0;
      corners[0] = std::min(corners[0], deviceX);
      corners[1] = std::min(corners[1], deviceY);
      corners[2] = std::max(corners[2], deviceX);
      corners[3] = std::max(corners[3], deviceY);
    }
  }
  return platform::detail::PixelBox{
      static_cast<int>(std::floor(corners[0])) - 1, static_cast<int>(std::floor(corners[1])) - 1,
      static_cast<int>(std::ceil(corners[2])) + 1, static_cast<int>(std::ceil(corners[3])) + 1}
      .Intersection(clip);
}

// Small shapes of a few colours, each filled by itself and then with those that can be filled
// together. Each shape has to come out exactly as if it had been filled alone, also with its sides
// just at the edge of a column of pixels, across the edge of a band, and where shapes overlap, in
// the order given.
TEST(Drawing, ShapesFilledTogetherLookAsIfFilledAlone) {
  using namespace platform::detail;
  std::mt19937 random(3);
  // Offsets on a pixel edge, just past it, in the middle, and just short of the next edge.
  const float fractions[] = {0,    1.0F / 512,     1.0F / 256,    0.03F,
                             0.5F, 1 - 1.0F / 256, 1 - 1.0F / 512};
  const auto coordinate = [&](int range) {
    return static_cast<float>(random() % range) + fractions[random() % std::size(fractions)];
  };
  // Red fills three places in five, so neighbouring commands often share a colour, while the other
  // two break up the runs.
  const Color colours[] = {Red, Red, Red, {128, 20, 60, 200}, Blue};
  const PixelBox whole{0, 0, 400, 300};
  std::vector<Command> commands;
  for (int i = 0; i < 4000; ++i) {
    Command command{
        .clip = whole,
        .matrix = {1, 0, 0, 1, 0, 0},
        .color = ColorToColorF(colours[random() % std::size(colours)]),
        .blend = random() % 8 == 0 ? D2D1_PRIMITIVE_BLEND_COPY : D2D1_PRIMITIVE_BLEND_SOURCE_OVER};
    const D2D_POINT_2F at{coordinate(400), coordinate(300)};
    D2D_RECT_F extent;
    if (random() % 2 == 0) {
      const D2D1_ELLIPSE ellipse{at, coordinate(6), coordinate(6)};
      extent = ExtentOf(ellipse);
      command.shape = EllipseShape{ellipse};
    } else {
      auto path = std::make_shared<Path>();
      path->MoveTo(at);
      // Each corner takes fresh numbers. The top stays level and the left side upright, but the
      // right side and the bottom usually lean a little.
      path->LineTo({at.x + coordinate(8), at.y});
      path->LineTo({at.x + coordinate(8), at.y + coordinate(8)});
      path->LineTo({at.x, at.y + coordinate(8)});
      path->Close();
      // The hull has to be read before the path is moved into the command.
      extent = path->hull;
      command.shape = FilledShape{std::move(path)};
    }
    command.bounds = BoundsOf(extent, command.matrix, whole);
    commands.push_back(std::move(command));
  }
  // Both calls draw the same commands, and only the gathering differs. Shapes that cross row 140
  // are drawn partly by each band.
  const auto drawn = [&](bool gather) {
    PixelBuffer pixels({400, 300});
    DrawBand(pixels, 0, 140, commands, gather);
    DrawBand(pixels, 140, 300, commands, gather);
    return Picture(pixels);
  };
  EXPECT_TRUE(LooksLike(drawn(true), drawn(false)));
}

// Random drawings of many kinds, drawn in bands with and without fills made as one: slivers whose
// shallow sides end at their outermost corner, figures that cross themselves or are left open,
// several figures in one shape, both fill modes, turned and mirrored matrices, changing clips,
// clears, the copy blend with a clear colour, the maximum blend, strokes, aliased shapes, and
// every pixel format. Every byte has to agree.
TEST(Drawing, FillsMadeAsOneAgreeWithPlainFillsOnRandomDrawings) {
  using namespace platform::detail;
  const PixelFormat formats[] = {PixelFormat::PBGRA32, PixelFormat::BGR32, PixelFormat::A8};
  const double fractions[] = {0,   1.0 / 512, 1.0 / 32,     1.0 / 32 + 1.0 / 256,
                              0.5, 31.0 / 32, 1 - 1.0 / 512};
  // In cairo's order xx, yx, xy, yy, x0, y0 these are: no change, one and a half times the size
  // with an offset, a mirror image (x becomes 400 - x), a pure turn (0.64 + 0.36 = 1), and upside
  // down at double height (y becomes 300 - 2y).
  const cairo_matrix_t matrices[] = {{1, 0, 0, 1, 0, 0},
                                     {1.5, 0, 0, 1.5, 0.25, 0.75},
                                     {-1, 0, 0, 1, 400, 0},
                                     {0.8, 0.6, -0.6, 0.8, 150, -40},
                                     {1, 0, 0, -2, 0, 300}};
  const D2D1_COLOR_F colours[] = {{1, 0, 0, 1},    {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1},
                                  {0, 0, 1, 0.5F}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  const PixelBox whole{0, 0, 400, 300};
  for (const PixelFormat format : formats) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      std::mt19937 random(seed);
      const auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
      const auto coordinate = [&](int range) {
        return static_cast<float>(static_cast<double>(random() % range) + pick(fractions));
      };
      std::vector<Command> commands;
      // The clip is kept from command to command until a new one is picked, about once in 200.
      PixelBox clip = whole;
      for (int i = 0; i < 1500; ++i) {
        if (random() % 200 == 0) {
          // With left below 200 and top below 150, a clip of 200 by 150 stays inside the picture.
          const int left = static_cast<int>(random() % 200);
          const int top = static_cast<int>(random() % 150);
          clip = random() % 2 ? whole : PixelBox{left, top, left + 200, top + 150};
        }
        Command command{
            .clip = clip,
            .matrix = random() % 5 ? matrices[0] : pick(matrices),
            .color = pick(colours),
            .blend =
                random() % 10 == 0 ? D2D1_PRIMITIVE_BLEND_COPY : D2D1_PRIMITIVE_BLEND_SOURCE_OVER,
            .antialias = random() % 20 ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE};
        if (random() % 40 == 0) command.blend = D2D1_PRIMITIVE_BLEND_MAX;
        const D2D_POINT_2F at{coordinate(400), coordinate(300)};
        D2D_RECT_F extent{at.x, at.y, at.x, at.y};
        const auto kind = random() % 64;
        // Stands for a clear: a box over the whole picture, copied without a transform. The
        // current clip still limits it.
        if (kind == 0) {
          command.matrix = matrices[0];
          command.blend = D2D1_PRIMITIVE_BLEND_COPY;
          command.shape = BoxShape{{0, 0, 400, 300}};
          extent = {0, 0, 400, 300};
        } else if (kind < 20) {
          const D2D1_ELLIPSE ellipse{at, coordinate(5), coordinate(5)};
          extent = ExtentOf(ellipse);
          command.shape = EllipseShape{ellipse};
        } else {
          auto path = std::make_shared<Path>();
          path->fillMode = random() % 4 ? D2D1_FILL_MODE_ALTERNATE : D2D1_FILL_MODE_WINDING;
          const int figures = random() % 4 == 0 ? 2 : 1;
          for (int figure = 0; figure < figures; ++figure) {
            // The first figure starts at `at` itself, as its offset is multiplied by 0. A second
            // one is moved by less than 4 each way, so the two often overlap.
            const D2D_POINT_2F start{at.x + coordinate(4) * static_cast<float>(figure),
                                     at.y + coordinate(4) * static_cast<float>(figure)};
            path->MoveTo(start);
            const int corners = 2 + static_cast<int>(random() % 4);
            for (int corner = 0; corner < corners; ++corner) {
              // Long shallow sides as often as short steep ones.
              const float wide = random() % 2 ? 24 : 6;
              // With wide at 24, a corner lies from -8 to just under 16 beside the start; with 6,
              // from -2 to just under 4. Down, odd corners lie from -1 to under 2 and even ones
              // from -1 to under 7. Sides may therefore cross.
              path->LineTo({start.x + coordinate(static_cast<int>(wide)) - wide / 3,
                            start.y + coordinate(corner % 2 ? 3 : 8) - 1});
            }
            if (random() % 3) path->Close();
          }
          extent = path->hull;
          if (random() % 8 == 0) {
            command.shape = StrokedShape{path, 1.5F, {}};
            // A stroke reaches beyond the hull of its path. The margin of 15 is ten times the
            // stroke's width and leaves room for pointed joins.
            extent = {extent.left - 15, extent.top - 15, extent.right + 15, extent.bottom + 15};
          } else {
            command.shape = FilledShape{std::move(path)};
          }
        }
        command.bounds = BoundsOf(extent, command.matrix, command.clip);
        // A shape may be mapped right out of its clip. With the last matrix, for instance, y = 200
        // lands on row -100.
        if (!command.bounds.IsEmpty()) commands.push_back(std::move(command));
      }
      const auto drawn = [&](bool gather) {
        PixelBuffer pixels({400, 300}, format);
        for (int edge = 0; edge < 300; edge += 60)
          DrawBand(pixels, edge, edge + 60, commands, gather);
        // Copies the bytes, because the buffer ends with this call.
        return std::vector<std::uint8_t>(pixels.Bytes().begin(), pixels.Bytes().end());
      };
      const auto together = drawn(true);
      const auto alone = drawn(false);
      // Finds the first byte that differs. The message below reads through both iterators, which
      // is valid because it is only built when the check fails, and then neither is at the end.
      const auto differs = std::mismatch(together.begin(), together.end(), alone.begin());
      EXPECT_TRUE(differs.first == together.end())
          << "format " << static_cast<int>(format) << ", seed " << seed << ": byte "
          << differs.first - together.begin() << " is " << int{*differs.first} << ", not "
          << int{*differs.second};
    }
  }
}

// Thin shapes with long, shallow sides that end at their outermost corner, anywhere between two
// columns. Filled as one, they have to come out as each does alone.
TEST(Drawing, ShallowSidesFilledTogetherLookAsIfFilledAlone) {
  using namespace platform::detail;
  const PixelBox whole{0, 0, 400, 300};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Command> commands;
    for (int i = 0; i < 1500; ++i) {
      // The other corners all lie on one side of x, or level with it, because the sign of length
      // is shared. That makes the starting point the outermost corner. Sides run up to 40 across
      // but less than 3 up or down.
      const float x = 20 + 360 * unit(random);
      const float y = 5 + 290 * unit(random);
      const float length = 40 * unit(random) * (random() % 2 ? 1.0F : -1.0F);
      const float rise = 3 * unit(random);
      auto path = std::make_shared<Path>();
      path->fillMode = random() % 2 ? D2D1_FILL_MODE_WINDING : D2D1_FILL_MODE_ALTERNATE;
      path->MoveTo({x, y});
      path->LineTo({x - length, y + rise * unit(random)});
      path->LineTo({x - length * unit(random), y - rise * unit(random)});
      if (random() % 2) path->LineTo({x - length * unit(random), y + rise * unit(random)});
      path->Close();
      const D2D_RECT_F hull = path->hull;
      // Colour, blend, clip and matrix are the same for the whole list, so the shapes alone can
      // cause a difference.
      commands.push_back({.bounds = BoundsOf(hull, {1, 0, 0, 1, 0, 0}, whole),
                          .clip = whole,
                          .matrix = {1, 0, 0, 1, 0, 0},
                          .color = {1, 0, 0, 1},
                          .shape = FilledShape{std::move(path)}});
    }
    const auto drawn = [&](bool gather) {
      PixelBuffer pixels({400, 300});
      for (int edge = 0; edge < 300; edge += 60)
        DrawBand(pixels, edge, edge + 60, commands, gather);
      return Picture(pixels);
    };
    EXPECT_TRUE(LooksLike(drawn(true), drawn(false))) << "seed " << seed;
  }
}

TEST(Drawing, WildNumbersSpoilOnlyTheirOwnShape) {
  const float wild[] = {NAN, INFINITY, -INFINITY, 0,     1e-30F, 1e-4F,
                        1,   30,       9e5F,      -9e5F, 2e7F,   3e38F};
  const Picture source = TwoColours();
  std::mt19937 random(1);
  // One time in three any of the twelve values is taken. Otherwise it is one of 1e-4, 1, 30, 9e5
  // and -9e5, so that many shapes are odd but still finite.
  const auto number = [&] { return wild[random() % 3 == 0 ? random() % 12 : 5 + random() % 5]; };
  const Picture picture = Drawn({64, 1000}, [&](Context& context) {
    const auto bitmap = BitmapOf(context, source);
    for (int row = 0; row < 1000; ++row) {
      // Keeps column 0 free for the green marks. The clip is pushed before the wild matrix is set,
      // so the matrix has no part in it.
      context.PushAxisAlignedClip({1, 0, 64, 64});
      if (row % 2 == 0) context.SetTransform({number(), 0, 0, number(), number(), number()});
      DrawSomething(context, random, number, *bitmap);
      context.PopAxisAlignedClip();
      context.SetTransform({});
      const auto y = static_cast<float>(row);
      // The blend left by DrawSomething still applies. Opaque green on an untouched pixel gives
      // green under source-over, copy and maximum alike.
      context.FillRectangle({0, y, 1, y + 1}, Brush(Green));
    }
  });
  // One mark for each row: if a wild shape stopped later drawing or spilled into column 0, marks
  // would be missing.
  EXPECT_EQ(picture.CountPixels(Green), 1000);
}

TEST(Drawing, ClearObeysTheClipAndCopyTouchesOnlyWhatItCovers) {
  const Picture picture = Drawn({40, 20}, [](Context& context) {
    context.PushAxisAlignedClip({0, 0, 30, 20});
    context.SetTransform(Matrix3x2F::Scale(0.1F, 0.1F));
    // The clear fills the clip and ignores the matrix, which would otherwise shrink the red to a
    // tenth.
    context.Clear(ColorToColorF(Red));
    context.PopAxisAlignedClip();
    context.SetTransform({});
    context.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_COPY);
    // Radii of 0 with a stroke of 16 make a disc of radius 8 around (10, 10). It covers pixel (10,
    // 4) and erases it, while (2, 2) is more than 10 away and has to stay red.
    context.DrawEllipse({{10, 10}, 0, 0}, Brush(Transparent), 16);
  });
  EXPECT_EQ(picture.At(29, 19), Red);
  EXPECT_EQ(picture.At(30, 19), Transparent);
  EXPECT_EQ(picture.At(10, 4), Transparent);
  EXPECT_EQ(picture.At(2, 2), Red);
}

TEST(Drawing, MaxKeepsTheLargerValueOfEachChannel) {
  const Picture picture = Drawn({3, 1}, [](Context& context) {
    context.FillRectangle({0, 0, 2, 1}, Brush({128, 100, 0, 20}));
    context.SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_MAX);
    context.FillRectangle({1, 0, 3, 1}, Brush({64, 0, 255, 0}));
  });
  // Channels are stored multiplied by alpha, which comes first: 100 * 128 / 255 is 50 and 20 * 128
  // / 255 is 10. In the middle pixel each channel, alpha included, takes the larger of the two
  // values, so it matches neither colour.
  EXPECT_EQ(picture.At(0, 0), (Color{128, 50, 0, 10}));
  EXPECT_EQ(picture.At(1, 0), (Color{128, 50, 64, 10}));
  EXPECT_EQ(picture.At(2, 0), (Color{64, 0, 64, 0}));
}

// So a mask can take a shape that it partly has already, as along a shared edge.
TEST(Drawing, AShapeLaidAgainWithMaxChangesNothing) {
  const auto blob = [](Context& context, int times) {
    const auto mask = context.CreateCompatibleRenderTarget(PixelFormat::A8);
    mask->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_MAX);
    for (int i = 0; i < times; ++i) {
      // Each pass is a drawing of its own on the same mask, which keeps what it had. With
      // source-over, partly covered edge pixels would grow denser from pass to pass.
      const DrawScope drawing(*mask);
      mask->FillEllipse({{30.3F, 20.6F}, 17.2F, 9.7F}, Brush(Black));
      mask->FillRectangle({10.5F, 5.25F, 30.5F, 15.75F}, Brush(Black));
    }
    // Direct2D demands the aliased mode for FillOpacityMask.
    context.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    context.FillOpacityMask(*mask->GetBitmap(), Brush(Red));
  };
  const Picture once = Drawn({60, 40}, [&](Context& context) { blob(context, 1); });
  EXPECT_TRUE(LooksLike(Drawn({60, 40}, [&](Context& context) { blob(context, 3); }), once));
  // Guards against two empty or two full pictures, which would also be alike.
  EXPECT_GT(once.CountPixels(Red), 400);
  EXPECT_GT(once.CountPixels(Transparent), 1000);
}

TEST(Drawing, BitmapEdgesClampAtAnyZoom) {
  for (const float side : {100.0F, 1e7F}) {
    const Picture picture = Drawn({100, 100}, [&](Context& context) {
      // The source is the blue half alone. Smoothing at its left edge must repeat column 4 and not
      // blend in the red of column 3, even when four columns are stretched to ten million and a
      // hundred pixels of them are seen.
      context.DrawBitmap(*BitmapOf(context, TwoColours()), D2D_RECT_F{0, 0, side, side}, 1,
                         D2D_RECT_F{4, 0, 8, 8});
    });
    EXPECT_EQ(picture.CountPixels(Blue), 100 * 100) << side;
  }
}

TEST(Drawing, ACompatibleTargetKeepsItsContentAndLinesUpAtAnyDpi) {
  const Picture picture = Drawn({141, 71}, [](Context& context) {
    // One unit is 1.4 pixels, so a width of 141 pixels is about 100.7 units and not a whole
    // number.
    context.SetDpi({96 * 1.4F, 96 * 1.4F});
    const auto mask = context.CreateCompatibleRenderTarget(PixelFormat::A8);
    for (const float left : {10.0F, 20.0F}) {
      const DrawScope drawing(*mask);
      mask->FillRectangle({left, 10, left + 10, 20}, Brush(Black));
    }
    context.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    context.FillOpacityMask(*mask->GetBitmap(), Brush(Green));
  });
  // The two squares cover 10 to 30 across and 10 to 20 down, which is 14 to 42 and 14 to 28 in
  // pixels. The second drawing must not wipe out the first, or the width would be 14.
  EXPECT_EQ(picture.BoundsOfContent(), (Rect{14, 14, 28, 14}));
  EXPECT_EQ(picture.CountPixels(Green), 28 * 14);
}

TEST(Drawing, MisuseIsReportedAtTheEnd) {
  EXPECT_RAISES(D2DERR_PUSH_POP_UNBALANCED,
                Drawn({1, 1}, [](Context& context) { context.PushAxisAlignedClip({}); }));
  // A target cannot be the source of a drawing into itself.
  EXPECT_RAISES(D2DERR_BITMAP_CANNOT_DRAW,
                Drawn({1, 1}, [](Context& context) { context.DrawBitmap(*context.GetBitmap()); }));
}

TEST(Geometry, BoundsAreTightAndAStraySegmentFailsTheClose) {
  const auto factory = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED);
  const auto curve = factory->CreatePathGeometry();
  auto sink = curve->Open();
  sink->BeginFigure({0, 0});
  sink->AddQuadraticBezier({30, 60}, {60, 0});
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->Close();
  // The curve peaks halfway, at half the height of its control point: 60 / 2 = 30. A box around
  // the control points would reach 60.
  EXPECT_EQ(curve->GetBounds(), (D2D_RECT_F{0, 0, 60, 30}));

  sink = factory->CreatePathGeometry()->Open();
  // A line with no figure begun raises nothing here. The sink remembers the error and reports it
  // on Close.
  sink->AddLine({1, 1});
  EXPECT_RAISES(D2DERR_WRONG_STATE, sink->Close());
}

}  // namespace
}  // namespace VemraDX::test
