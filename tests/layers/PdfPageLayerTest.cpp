#include <cmath>
#include <functional>
#include <random>

#include "support/CostlyPdfPages.h"
#include "support/PdfFile.h"
#include "support/PeakMemory.h"
#include "support/Programs.h"
#include "support/TestPanel.h"
#include "vemra/VemraDX.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

// Red up to the middle of a page that fits a panel of 200 x 100 exactly.
const PdfPageSource HalfRed{"1 0 0 rg 0 0 100 100 re f"};
constexpr DXDrawParams ZoomedOnTheEdge{4, 4, -300, -150};

// The test makes the passes, with the resources of a panel whose own loop stays parked.
class PdfPageLayer : public PanelFixture {
 protected:
  PdfPageLayer() { Load(); }

  void Open(const std::vector<std::uint8_t>& file, std::uint32_t index = 0) {
    layer = DXPdfPageLayer::CreateInstance(transit, LoadPdf(file), index);
    layer->CreateDeviceResources();
  }

  Picture Pass(DXDrawParams view = {}) {
    EXPECT_TRUE(layer->Update(view)) << "at zoom " << view.scaleX;
    ID2D1DeviceContext& context = transit->GetResources()->GetDeviceContext();
    DrawScope drawing(context);
    context.Clear();
    layer->Draw();
    EXPECT_EQ(drawing.End(), S_OK);
    return Picture(*context.GetBitmap()->surface->pixels);
  }

  Picture Settle(DXDrawParams view) {
    Pass(view);
    clock.Advance(101ms);
    return Pass(view);
  }

  static bool IsSharp(const Picture& picture) {
    return picture.CountPixels(Red) + picture.CountPixels(White) == 200 * 100;
  }

  platform::testing::ManualClock clock;
  std::shared_ptr<DXPdfPageLayer> layer;
};

TEST_F(PdfPageLayer, IsRenderedOnceMoreAfterAZoomAndNeverWhileTheViewMoves) {
  Open(MakePdf({HalfRed}));
  const Fault counter(Call::RenderPdfPage, S_OK, 100);
  const auto renderings = [&] { return 100 - counter.Remaining(); };
  EXPECT_TRUE(IsSharp(Pass()));
  EXPECT_FALSE(layer->IsDirty(0));
  for (const float zoom : {1.5F, 2.0F, 3.0F, 4.0F}) {
    Pass({zoom, zoom, 100 * (1 - zoom), 50 * (1 - zoom)});
    clock.Advance(99ms);
  }
  EXPECT_FALSE(IsSharp(Pass(ZoomedOnTheEdge)));
  EXPECT_TRUE(layer->IsDirty(0));
  EXPECT_EQ(renderings(), 1);

  clock.Advance(2ms);
  EXPECT_TRUE(IsSharp(Pass(ZoomedOnTheEdge)));
  EXPECT_FALSE(layer->IsDirty(0));
  Pass(ZoomedOnTheEdge);
  EXPECT_EQ(renderings(), 2);

  // In a pan the sharp part moves along, and the stretched page fills in beside it.
  const Picture panned = Pass({4, 4, -270, -150});
  EXPECT_TRUE(IsSharp(panned));
  EXPECT_EQ(panned.BoundsOfContent(White), (Rect{0, 0, 130, 100}));
  EXPECT_EQ(Settle({1, 1, 20, 0}).BoundsOfContent(), (Rect{20, 0, 180, 100}));
  EXPECT_EQ(renderings(), 2);

  EXPECT_EQ(Settle({0.5, 0.5}).BoundsOfContent(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(renderings(), 3);
}

TEST_F(PdfPageLayer, AFailureMeansNotReadyAndAsksForAnotherPass) {
  Open(MakePdf({HalfRed}));
  for (const Call call :
       {Call::CreatePdfRenderer, Call::CreateRenderTarget, Call::RenderPdfPage, Call::EndDraw}) {
    const Fault fault(call, call == Call::EndDraw ? D2DERR_RECREATE_TARGET : E_FAIL);
    EXPECT_FALSE(layer->Update({}));
    EXPECT_EQ(fault.Remaining(), 0);
  }
  const Fault secondRenderer(Call::CreatePdfRenderer, E_FAIL);
  Pass(ZoomedOnTheEdge);
  clock.Advance(101ms);
  const Fault whenSettled(Call::RenderPdfPage, E_OUTOFMEMORY);
  EXPECT_FALSE(layer->Update(ZoomedOnTheEdge));
  EXPECT_TRUE(layer->IsDirty(0));
  EXPECT_TRUE(IsSharp(Pass(ZoomedOnTheEdge)));
}

TEST_F(PdfPageLayer, ShowsWhatItCanOfDamagedContentAndSurvivesAnyView) {
  ::testing::internal::CaptureStderr();
  Open(MakePdf(
      {{HalfRed.content + " Q Q /Gone Do ) nonsense 0 0 0 0 0 0 cm 1 1 9 9 re B BT 5 Tj"}}));
  EXPECT_EQ(Pass().BoundsOfContent(White), (Rect{0, 0, 100, 100}));
  for (const float zoom : {0.0F, 1e-30F, 1e9F, INFINITY}) Settle({zoom, zoom});
  EXPECT_EQ(Settle({1000, 1000}).At(199, 99), Red);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A page whose content is missing, or is neither a stream nor an array of them, is blank paper
// or refused as damaged, whatever the rest of the file holds.
TEST_F(PdfPageLayer, TakesAPageWithoutContentCalmly) {
  const std::string start =
      "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
      "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n3 0 obj <</Type /Page /Parent 2 0 "
      "R ";
  const std::string end = ">> endobj\ntrailer <</Root 1 0 R>>\n%%EOF\n";
  for (const std::string page :
       {"/MediaBox [0 0 200 100]", "/MediaBox [0 0 200 100] /Contents 7",
        "/MediaBox [0 0 200 100] /Contents [7 (x) null]", "/MediaBox [0 0 200 100] /Contents 9 0 R",
        "/MediaBox [0 0 20 j\n4 0 obj <</Length 52>> strea 0 obj <</Length 23>> stream\n"
        "0 0 1 rg 5 5 10 10 re f\nendstream endobj"}) {
    const std::string file = start + page + end;
    try {
      Open({file.begin(), file.end()});
      EXPECT_EQ(Pass().CountPixels(Blue), 0) << page;
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.HResult(), E_BAD_FORMAT) << page;
    }
  }
}

// One page to each test, so that each has a process and its peak of memory to itself.
class CostlyPdfPageLayer : public PdfPageLayer,
                           public ::testing::WithParamInterface<CostlyPdfPage> {};

TEST_P(CostlyPdfPageLayer, LeavesOutWhatCostsMoreThanItsFileCanHoldAndDrawsTheRest) {
  const auto& [name, what, make, redDrawn] = GetParam();
  const auto file = make();
  EXPECT_LT(file.size(), 4000U) << what;
  const PeakMemory memory;
  Open(file);
  const Picture fitted = Pass();
  // Each zoom that settles draws the page again.
  const Picture zoomed = Settle({2, 2, -100, -50});
  EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(100)) << what;
  EXPECT_EQ(fitted.CountPixels(White), redDrawn ? 100 * 100 : 200 * 100) << what;
  EXPECT_EQ(fitted.CountPixels(Red), redDrawn ? 100 * 100 : 0) << what;
  EXPECT_EQ(zoomed.CountPixels(Red), redDrawn ? 100 * 100 : 0) << what;
}

INSTANTIATE_TEST_SUITE_P(, CostlyPdfPageLayer, ::testing::ValuesIn(CostlyPdfPages()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfPageLayer, DrawsHugePagesAndRecursiveFormsCheaply) {
  const PdfStream recursive{"/Type /XObject /Subtype /Form /BBox [0 0 7200 7200]",
                            "/X0 Do 1 0 0 rg 0 0 7200 7200 re f /X0 Do"};
  const PeakMemory memory;
  Open(MakePdf({{"/X0 Do", "/MediaBox [0 0 14400 7200] /UserUnit 75000", "", {recursive}}}));
  EXPECT_EQ(Pass().CountPixels(Red), 100 * 100);
  EXPECT_EQ(Settle({4, 4, -300, -150}).CountPixels(Red), 100 * 100);
  EXPECT_LT(memory.GrowthMegabytes(), 100);
}

TEST_F(PdfPageLayer, DrawsAPhotoSizedImage) {
  std::mt19937 random(7);
  std::string noise(2000 * 2000 * 3, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  const PdfStream photos[] = {
      {ImageEntries(2000, 2000, "/Filter /FlateDecode"), Deflate(noise)},
      {ImageEntries(2000, 2000, "/Filter /DCTDecode"),
       FileOfImageMagick("-size 2000x2000 xc:gray +noise Random -type TrueColor -quality 90",
                         "jpg")},
  };
  for (const PdfStream& photo : photos) {
    Open(MakePdf({{"q 100 0 0 100 100 0 cm /X0 Do Q " + HalfRed.content,
                   "/MediaBox [0 0 200 100]",
                   "",
                   {photo}}}));
    const Picture picture = Pass();
    EXPECT_EQ(picture.CountPixels(Red), 100 * 100) << photo.entries;
    // Noise that is made smaller averages out to grey.
    EXPECT_EQ(picture.CountPixels({255, 128, 128, 128}, 40), 100 * 100) << photo.entries;
  }
}

TEST_F(PdfPageLayer, DrawsInlineJpegsAndWhatFollowsThem) {
  const std::string blue = FileOfImageMagick("-size 64x64 xc:blue", "jpg");
  const std::string inlineJpeg = "BI /W 64 /H 64 /CS /RGB /BPC 8 /F /DCT ID " + blue + " EI";
  const std::string inlineJpeg2000 = "BI /W 64 /H 64 /CS /RGB /BPC 8 /F /JPXDecode ID " +
                                     FileOfImageMagick("-size 64x64 xc:blue", "j2k") + " EI";
  // A JPEG 2000 decoder reads its data to the end of the content, so it comes last.
  Open(MakePdf({{"q 100 0 0 100 100 0 cm " + inlineJpeg + " Q q 100 0 0 100 0 0 cm " + inlineJpeg +
                 " Q " + HalfRed.content + " q 50 0 0 50 0 0 cm " + inlineJpeg2000 + " Q"}}));
  const Picture picture = Pass();
  EXPECT_EQ(picture.CountPixels(Red), 100 * 100 - 50 * 50);
  EXPECT_EQ(picture.CountPixels(Blue, 8), 100 * 100 + 50 * 50);
}

// The JPEG decoder prints its warnings of damage unless it is told otherwise, which the library
// does not do; a damaged image is still drawn as the library's own tools draw it.
TEST_F(PdfPageLayer, DrawsDamagedJpegsQuietly) {
  // Bytes before the last scan, or a marker within its data.
  const auto damaged = [](std::string jpeg) {
    return jpeg.insert(jpeg.rfind("\xFF\xDA"), "\x01\x02\x03");
  };
  const auto interrupted = [](std::string jpeg) {
    return jpeg.insert(jpeg.size() - 100, "\xFF\xD3");
  };
  const std::string photo = "-size 64x64 plasma:red-blue -seed 3 +noise Gaussian ";
  const std::string gray = interrupted(FileOfImageMagick(photo + "-type Grayscale", "jpg"));
  // The JPEG is drawn as an image, or only as the soft mask of another.
  const struct {
    std::string colors;
    std::string jpeg;
    bool mask;
  } cases[] = {
      {"/ColorSpace /DeviceRGB", damaged(FileOfImageMagick(photo, "jpg")), false},
      {"/ColorSpace /DeviceRGB", damaged(FileOfImageMagick(photo + "-interlace JPEG", "jpg")),
       false},
      {"/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0]",
       damaged(FileOfImageMagick(photo + "-colorspace CMYK", "jpg")), false},
      {"/ColorSpace /DeviceGray", gray, false},
      {"/ColorSpace /DeviceGray", gray, true},
  };
  const TempFolder folder;
  const PdfStream masked{ImageEntries(64, 64, "/SMask 5 0 R"), std::string(64 * 64 * 3, '\x40')};
  for (const auto& [colors, jpeg, mask] : cases) {
    WriteFile(folder / "damaged.pdf",
              MakePdf({{"q 100 0 0 100 100 0 cm " + std::string(mask ? "/X1" : "/X0") + " Do Q " +
                            HalfRed.content,
                        "/MediaBox [0 0 200 100]",
                        "",
                        {{"/Type /XObject /Subtype /Image /Width 64 /Height 64 "
                          "/BitsPerComponent 8 /Filter /DCTDecode " +
                              colors,
                          jpeg},
                         masked}}}));
    ::testing::internal::CaptureStderr();
    Open(ReadFile(folder / "damaged.pdf"));
    const Picture picture = Pass();
    Settle({2, 2, -100, -50});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << colors << mask;
    Shell("pdftocairo -png -singlefile -r 72 " + folder / "damaged.pdf " + folder / "page 2>&1");
    EXPECT_TRUE(LooksLike(picture, Picture::Read(folder / "page.png"), 2)) << colors << mask;
  }
}

// Rows of a fax image that are wider than the image would cost more than its bytes hold, so the
// content that holds one is left out; the decoder's default width is as wide as a real fax.
TEST_F(PdfPageLayer, DrawsInlineFaxImagesWhoseRowsFitThem) {
  const std::string white(4, '\xFF');  // Each bit says: as the row before.
  const struct {
    std::string filters;
    std::string data;
    bool drawn;
  } cases[] = {
      {"/F /CCF /DP << /K -1 /Columns 16 >>", white, true},
      {"/Filter /CCITTFaxDecode /DecodeParms << /K -1 >>", white, true},
      {"/F /CCF /DP << /K -1 /Columns 16 /Rows 2147483647 >>", white, true},
      {"/F [/AHx /CCF] /DP [null << /K -1 /Columns 16 >>]", "FFFFFFFF>", true},
      {"/F [/AHx /CCF] /DP [null << /K -1 /Columns 200000000 >>]", "FFFFFFFF>", false},
      // The library takes parameters that are not in an array for no parameters.
      {"/F [/AHx /CCF] /DP << /K -1 /Columns 200000000 >>", "FFFFFFFF>", true},
  };
  for (const auto& [filters, data, drawn] : cases) {
    Open(MakePdf({{"q 100 0 0 100 100 0 cm BI /W 16 /H 16 /CS /G /BPC 1 /D [1 0] " + filters +
                   " ID " + data + " EI Q " + HalfRed.content}}));
    const Picture picture = Pass();
    EXPECT_EQ(picture.CountPixels(Black) > 0, drawn) << filters;
    EXPECT_EQ(picture.CountPixels(Red), drawn ? 100 * 100 : 0) << filters;
  }
}

// What other programs write, from a page with a blank scan of 4000 x 3000 and a small photo.
TEST_F(PdfPageLayer, DrawsPagesThatOtherProgramsWrite) {
  const std::string scan(4000 * 3000 * 3, '\xFF');
  const TempFolder folder;
  WriteFile(
      folder / "made.pdf",
      MakePdf({{"q 100 0 0 100 100 0 cm /X0 Do Q q 50 0 0 50 150 50 cm /X1 Do Q " + HalfRed.content,
                "/MediaBox [0 0 200 100]",
                "",
                {{ImageEntries(4000, 3000, "/Filter /FlateDecode"), Deflate(scan)},
                 {ImageEntries(64, 64, "/Filter /DCTDecode"),
                  FileOfImageMagick("-size 64x64 xc:blue", "jpg")}}}}));
  Shell("pdftocairo -pdf " + folder / "made.pdf " + folder / "cairo.pdf");
  Shell("pdfunite " + folder / "cairo.pdf " + folder / "made.pdf " + folder / "united.pdf");
  Shell("pdfseparate -f 2 -l 2 " + folder / "united.pdf " + folder / "second.pdf");
  for (const char* name : {"cairo.pdf", "united.pdf", "second.pdf"}) {
    Open(ReadFile(folder / name));
    const Picture picture = Pass();
    EXPECT_EQ(picture.CountPixels(Red), 100 * 100) << name;
    EXPECT_EQ(picture.CountPixels(Blue, 8), 50 * 50) << name;
    EXPECT_EQ(picture.CountPixels(White, 8), 100 * 100 - 50 * 50) << name;
  }
}

TEST_F(PdfPageLayer, DrawsTilesThatLeaveGapsOneByOne) {
  // Squares of 5 points, 10 points apart, on the left half: a quarter of it is red.
  Open(MakePdf({{"/X0 Do",
                 "/MediaBox [0 0 200 100]",
                 "",
                 {{"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Pattern << "
                   "/P 6 0 R >> >>",
                   "/Pattern cs /P scn 0 0 100 100 re f"},
                  {"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 5 5] /XStep 10 "
                   "/YStep 10 /Resources << >>",
                   "1 0 0 rg 0 0 5 5 re f"}}}}));
  EXPECT_EQ(Pass().CountPixels(Red), 100 * 100 / 4);
}

// Whether the pictures agree, but for pixels that `isSeam` picks. A shape drawn within a tile
// straight onto the page has edges a little unlike those of a picture of the tile.
::testing::AssertionResult LooksLikeButForSeams(const Picture& actual, const Picture& expected,
                                                const std::function<bool(int, int)>& isSeam) {
  if (actual.Size() != expected.Size()) return ::testing::AssertionFailure() << "sizes differ";
  const auto [width, height] = actual.Size();
  for (int y = 0; y < int(height); ++y) {
    for (int x = 0; x < int(width); ++x) {
      if (!isSeam(x, y) && !IsNear(actual.At(x, y), expected.At(x, y), 24)) {
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") " << actual.At(x, y)
                                             << " vs " << expected.At(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Tiles as real pages use them, one pattern to each quarter of the page: a background tile of a
// third of the page, small tiles repeated many times, a tile three times as large as the page,
// and a tile larger than the page whose edges cross it. The library's own tools draw the file as
// it is. Tiles far larger than the page are drawn one by one, which where their edges cross the
// page leaves a faint seam.
TEST_F(PdfPageLayer, DrawsTilesAsTheLibrarysOwnRendererDoes) {
  const auto pattern = [](const std::string& box, const std::string& step,
                          const std::string& matrix, const std::string& content) {
    return PdfStream{"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [" + box + "] /XStep " +
                         step + " /YStep " + step + " /Matrix [" + matrix + "] /Resources << >>",
                     content};
  };
  const TempFolder folder;
  WriteFile(folder / "tiles.pdf",
            MakePdf({{"/X0 Do",
                      "/MediaBox [0 0 200 100]",
                      "",
                      {{"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << "
                        "/Pattern << /A 6 0 R /B 7 0 R /C 8 0 R /D 9 0 R >> >>",
                        "/Pattern cs /A scn 0 50 100 50 re f /B scn 100 50 100 50 re f "
                        "/C scn 0 0 100 50 re f /D scn 100 0 100 50 re f"},
                       pattern("0 0 66.6 33.3", "66.6", "1 0 0 1 0 0",
                               "0 0 1 rg 0 0 66.6 33.3 re f 1 0 0 rg 10 5 m 50 15 l 10 25 l f"),
                       pattern("0 0 4 4", "4", "1 0 0 1 0 0", "0 0.6 0 rg 0 0 2 2 re f"),
                       pattern("0 0 600 600", "600", "1 0 0 1 0 0",
                               "1 0.5 0 rg 0 0 600 600 re f 0 g 20 10 m 80 45 l 60 5 l f"),
                       pattern("0 0 500 500", "500", "1 0 0 1 150.5 25.25",
                               "0.5 0 0.5 rg 0 0 500 500 re f 1 1 0 rg 0 0 20 20 re f")}}}));
  Open(ReadFile(folder / "tiles.pdf"));
  Shell("pdftocairo -png -singlefile -r 72 " + folder / "tiles.pdf " + folder / "fitted");
  // The last pattern's tiles meet at x = 150.5 and y = 25.25 on the page.
  EXPECT_TRUE(LooksLikeButForSeams(Pass(), Picture::Read(folder / "fitted.png"), [](int x, int y) {
    return (x == 150 && y >= 50) || (y == 74 && x >= 100);
  }));
  Shell("pdftocairo -png -singlefile -r 144 -x 100 -y 50 -W 200 -H 100 " + folder / "tiles.pdf " +
        folder / "zoomed");
  EXPECT_TRUE(LooksLikeButForSeams(Settle({2, 2, -100, -50}), Picture::Read(folder / "zoomed.png"),
                                   [](int x, int y) { return y == 99 && x >= 100; }));
}

// The renderer makes a picture of a tile at the drawing's scale, however little of it the view
// shows: zoomed far enough, a tile of any size would cost gigabytes. Each would without this.
TEST_F(PdfPageLayer, DrawsTilesCheaplyAtAnyZoom) {
  const auto filledWith = [](const std::string& side, const std::string& content) {
    return MakePdf({{"/Pattern cs /P scn 0 0 200 100 re f",
                     "/MediaBox [0 0 200 100] /Resources << /Pattern << /P 5 0 R >> >>",
                     "",
                     {{"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + side + " " + side +
                           "] /XStep " + side + " /YStep " + side + " /Resources << >>",
                       content}}}});
  };
  const struct {
    std::string side;
    float zoom;
  } cases[] = {{"390", 40}, {"200", 80}, {"30", 500}};
  for (const auto& [side, zoom] : cases) {
    Open(filledWith(side, "1 0 0 rg 0 0 " + side + " " + side + " re f"));
    const PeakMemory memory;
    EXPECT_EQ(Settle({zoom, zoom, 100 * (1 - zoom), 50 * (1 - zoom)}).CountPixels(Red), 200 * 100)
        << side;
    EXPECT_LT(memory.GrowthMegabytes(), WithSanitizerMemory(100)) << side;
  }
  // Drawn tile by tile, as the library's own tools draw it through a picture.
  const TempFolder folder;
  WriteFile(folder / "tiles.pdf",
            filledWith("300", "1 0 0 rg 0 0 300 300 re f 0 0 1 rg 0 0 m 200 100 l 300 0 l f"));
  Open(ReadFile(folder / "tiles.pdf"));
  Shell("pdftocairo -png -singlefile -r 1152 -x 1500 -y 750 -W 200 -H 100 " +
        folder / "tiles.pdf " + folder / "zoomed");
  EXPECT_TRUE(LooksLike(Settle({16, 16, -1500, -750}), Picture::Read(folder / "zoomed.png"), 24));
}

TEST_F(PdfPageLayer, NeedsItsPageAndAPanel) {
  const auto file = MakePdf({{}, {"", "/MediaBox [0 0 75 150]"}});
  EXPECT_RAISES(E_BOUNDS, Open(file, 2));
  EXPECT_RAISES(E_INVALIDARG, DXPdfPageLayer::CreateInstance(transit, nullptr, 0));
  Open(file, 1);
  EXPECT_EQ(layer->GetContentBounds(), (Rect{75, 0, 50, 100}));

  const auto renderer = DXImageRenderer::CreateInstance(20, 20);
  const auto copy = layer->CreateLayer(renderer->GetResourceTransit());
  EXPECT_EQ(copy->GetSize(), (Size{100, 200}));
  renderer->AddLayer(copy);
  EXPECT_RAISES(E_FAIL, renderer->Render(0));
}

TEST(PdfPageOnAPanel, AgreesWithPdftoppm) {
  const std::string content =
      "1 0 0 rg 10 10 150 60 re f 0 0 1 RG 6 w 0 0 m 90 300 200 -90 300 200 c S "
      "0 g BT /Font 40 Tf 60 100 Td (Vemra) Tj ET /Difference gs 0 1 1 rg 120 40 90 50 re f";
  const TempFolder folder;
  const auto file =
      MakePdf({{content, "/MediaBox [0 0 300 200]"},
               {content, "/MediaBox [0 0 300 200] /Rotate 90"},
               {content, "/MediaBox [-9 -9 300 200] /CropBox [50 20 250 140] /Rotate 270"}});
  WriteFile(folder / "in.pdf", file);
  const auto document = LoadPdf(file);
  for (std::uint32_t index = 0; index < document->PageCount(); ++index) {
    const std::string number = std::to_string(index + 1);
    Shell("pdftoppm -cropbox -r 144 -singlefile -f " + number + " " + folder / "in.pdf " +
          folder / "page");
    const Picture expected = Picture::Read(folder / "page.ppm");
    const auto [width, height] = expected.Size();

    TestPanel host({static_cast<float>(width) / 2, static_cast<float>(height) / 2}, 2);
    host.panel->AddLayer(DXPdfPageLayer::CreateInstance(host.transit, document, index));
    host.Load();
    // Its rasteriser is another one, so edges may differ.
    EXPECT_TRUE(LooksLike(host.Shown(), expected, 96, static_cast<int>(width * height / 100)))
        << "page " << number;
  }
}

TEST(PdfPageOnAPanel, BecomesSharpByItselfAlsoAfterAResizeAndOnANewDevice) {
  TestPanel host;
  host.panel->AddLayer(
      DXPdfPageLayer::CreateInstance(host.transit, LoadPdf(MakePdf({HalfRed})), 0));
  host.Load();
  const auto showsRed = [&](int pixels) {
    return host.RunUntil(
        [&] { return host.ShowsAFrame() && host.Shown().CountPixels(Red) == pixels; });
  };
  host.panel->TransformOrigin({0.5, 0.5});
  host.panel->SetTransform(4, 4, 10, 0);
  EXPECT_TRUE(showsRed(110 * 100));
  host.display->LayoutSize({400, 200});
  EXPECT_TRUE(showsRed(210 * 200));

  platform::testing::RemoveDevices();
  host.panel->SetTransform(4, 4, 50, 0);
  EXPECT_TRUE(showsRed(250 * 200));
}

}  // namespace
}  // namespace VemraDX::test
