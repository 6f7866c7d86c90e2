/*
 * Times picture work against the plain libraries: JPEG decoding against libjpeg, TIFF decoding
 * against libtiff, and redrawing a zoomed panel against cairo. Each preparing function makes its
 * input with ImageMagick and builds what the trials share, outside the timed parts. The trial it
 * returns holds these and times both sides in turn on the same picture.
 */
#include <cairo.h>

#include <cstdio>

// This one needs <cstdio> before it.
#include <jpeglib.h>
#include <tiffio.h>

#include "Comparison.h"
#include "support/Programs.h"
#include "support/TestPanel.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

// The fixed seed makes the random plasma and noise repeatable from run to run.
Bytes Generated(const std::string& recipe) {
  const std::string file = Shell("convert -seed 1 " + recipe);
  return {file.begin(), file.end()};
}

// Twelve megapixels, with about the detail and the file size of a camera's picture.
const Bytes& Photo() {
  // Made once, on the first call, and shared by the decoding and zooming trials. Being static, it
  // outlives the trials, so ImageDecode can hold a mere reference to it. The 400% turns 1000x750
  // into 4000x3000.
  static const Bytes jpeg = Generated(
      "-size 1000x750 plasma: -resize 400% -attenuate 0.2 +noise Gaussian -sampling-factor 2x2 "
      "-quality 92 jpeg:-");
  return jpeg;
}

std::shared_ptr<DXImageSource> Load(const Bytes& file) {
  return DXImageSource::CreateFromStreamAsync(std::make_shared<InMemoryRandomAccessStream>(file))
      ->Get();
}

std::shared_ptr<IDXLayer> LayerOf(const std::shared_ptr<DXResourceTransit>& transit,
                                  const std::shared_ptr<DXImageSource>& image) {
  const Size size = image->PixelSize();
  return DXInstantImageLayer::CreateInstance(transit, image, {}, {0, 0, size.Width, size.Height});
}

void DecodeWithLibjpeg(const Bytes& file) {
  jpeg_error_mgr errors{};
  jpeg_decompress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_CreateDecompress(&jpeg, JPEG_LIB_VERSION, sizeof jpeg);
  jpeg_mem_src(&jpeg, file.data(), file.size());
  jpeg_read_header(&jpeg, TRUE);
  // Has to come after the header is read, which sets a default colour space, and before
  // decompression starts. It gives four bytes per pixel, written straight into the rows of the
  // buffer.
  jpeg.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&jpeg);
  PixelBuffer pixels({jpeg.output_width, jpeg.output_height});
  std::vector<JSAMPROW> rows;
  for (std::size_t y = 0; y < pixels.Height(); ++y) rows.push_back(pixels.Row(y));
  // libjpeg may hand over fewer rows than asked for, so each call goes on from the row it has
  // reached.
  while (jpeg.output_scanline < jpeg.output_height) {
    jpeg_read_scanlines(&jpeg, &rows[jpeg.output_scanline],
                        jpeg.output_height - jpeg.output_scanline);
  }
  jpeg_finish_decompress(&jpeg);
  jpeg_destroy_decompress(&jpeg);
}

Trial ImageDecode() {
  return [renderer = DXImageRenderer::CreateInstance(16, 16), &photo = Photo()] {
    return Sample{Seconds([&] {
                    renderer->AddLayer(LayerOf(renderer->GetResourceTransit(), Load(photo)));
                    renderer->ClearLayers();
                  }),
                  Seconds([&] { DecodeWithLibjpeg(photo); })};
  };
}

// A mostly blank page in a coding with no bound on what a byte holds: its data is decoded once to
// see that it is all there before the picture is made. The baseline is libtiff decoding it once.
Trial TiffDecode() {
  const auto folder = std::make_shared<const TempFolder>();
  const std::string path = *folder / "page.tif";
  Shell(
      "convert -size 4000x3000 xc:white -fill black -draw 'circle 100,100 1300,900' "
      "-compress Zstd " +
      path);
  // Our side decodes bytes already in memory, while libtiff opens the path in every trial, so the
  // folder is held along with it.
  return [page = ReadFile(path), path, folder] {
    return Sample{Seconds([&] { Load(page)->GetBitmapSource()->GetPixels(); }), Seconds([&] {
                    const Handle<TIFF, TIFFClose> tiff(TIFFOpen(path.c_str(), "r"));
                    std::vector<std::uint32_t> pixels(std::size_t{4000} * 3000);
                    // The size is that of the generated page, and the final 1 makes libtiff stop
                    // at the first error instead of passing over it.
                    if (!tiff || TIFFReadRGBAImageOriented(tiff.get(), 4000, 3000, pixels.data(),
                                                           ORIENTATION_TOPLEFT, 1) == 0) {
                      throw std::runtime_error("libtiff cannot decode the page");
                    }
                  })};
  };
}

using Pictures = std::vector<std::shared_ptr<const PixelBuffer>>;

// The surface borrows the pixels without copying them, so the buffer must outlive it. Cairo takes
// only a mutable pointer, hence the cast; the pictures are used just as sources and are not
// written to.
Handle<cairo_surface_t, cairo_surface_destroy> SurfaceOver(const PixelBuffer& pixels) {
  return Handle<cairo_surface_t, cairo_surface_destroy>(cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(pixels.Row(0)), CAIRO_FORMAT_ARGB32,
      static_cast<int>(pixels.Width()), static_cast<int>(pixels.Height()),
      static_cast<int>(pixels.Stride())));
}

void DrawWithCairo(PixelBuffer& target, const Pictures& pictures, double zoom) {
  // The handle to the surface goes at the end of this statement, but the context keeps a reference
  // of its own. The same holds for the source surface below.
  const Handle<cairo_t, cairo_destroy> context(cairo_create(SurfaceOver(target).get()));
  cairo_t* cairo = context.get();
  // The target is reused from pass to pass, so the last drawing is wiped first.
  cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
  for (const auto& picture : pictures) {
    // At zoom 1 a picture fills the target's height: 3000 rows on 1080 give 0.36, and a zoom of
    // 1.37 makes that 0.4932.
    const double scale = zoom * target.Height() / picture->Height();
    cairo_identity_matrix(cairo);
    // Cairo applies the last call first: the picture's centre goes to the origin, is scaled there,
    // and then moves to the middle of the target.
    cairo_translate(cairo, target.Width() / 2.0, target.Height() / 2.0);
    cairo_scale(cairo, scale, scale);
    cairo_translate(cairo, picture->Width() / -2.0, picture->Height() / -2.0);
    cairo_set_source_surface(cairo, SurfaceOver(*picture).get(), 0, 0);
    // Filter and extend belong to the current source, so they are set anew after each change of
    // source. Padding keeps the picture's edges from blending with transparency.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_rectangle(cairo, 0, 0, picture->Width(), picture->Height());
    cairo_fill(cairo);
  }
}

Trial PassZoom() {
  const auto host = std::make_shared<TestPanel>(Size{1920, 1080});
  Pictures pictures;
  // The translucent gradient lies over the photo, so both sides have to blend as well as scale.
  for (const auto& image :
       {Load(Photo()), Load(Generated("-size 1920x1080 'gradient:#F004-#00FC' png32:-"))}) {
    host->panel->AddLayer(LayerOf(host->transit, image));
    pictures.push_back(image->GetBitmapSource()->GetPixels());
  }
  host->Load();
  const auto target = std::make_shared<PixelBuffer>(SizeU{1920, 1080});
  return [=, pass = 0]() mutable {
    // Only a view that has changed is drawn again.
    const float zoom = ++pass % 2 == 0 ? 1.37F : 1.3701F;
    host->panel->SetTransform(zoom, zoom, 0, 0);
    const Sample sample{Seconds([&] { host->Step(); }),
                        Seconds([&] { DrawWithCairo(*target, pictures, zoom); })};
    // Checked on the first pass alone and outside both timings. A mismatch fails the whole
    // comparison, since times for different pictures would say nothing.
    if (pass == 1 && !LooksLike(host->Shown(), Picture(*target), 3)) {
      throw std::runtime_error("The two sides drew different pictures");
    }
    return sample;
  };
}

// Here the pass may take at most half of cairo's time.
const Comparison passZoom("pass_zoom", 0.5, 61, PassZoom);
const Comparison imageDecode("image_decode", 1.3, 21, ImageDecode);
// A target of 2 leaves room for the two decodes, one to check the data and one to make the
// picture.
const Comparison tiffDecode("tiff_decode", 2.0, 21, TiffDecode);

}  // namespace
}  // namespace VemraDX::bench
