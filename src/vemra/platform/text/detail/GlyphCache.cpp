/*
 * Turns font glyphs into Glyph values in ems and keeps them by font and index. Get answers from
 * its entries or calls Read, which takes either the outline or, for a colour glyph, a picture with
 * a stencil made from it. Scratch contexts serve to query Cairo. Get changes the entries and takes
 * no lock itself, so callers must not run it on one cache at the same time.
 */
#include "vemra/platform/text/detail/GlyphCache.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "vemra/platform/graphics/detail/Band.h"

namespace VemraDX::platform::detail {
namespace {

constexpr std::size_t MaxCachedBytes = 16 << 20;

Context OpenContext(const PixelBuffer& pixels, cairo_scaled_font_t* font, double scale) {
  Context cairo(cairo_create(WrapPixels(pixels).get()));
  cairo_set_scaled_font(cairo.get(), font);
  cairo_scale(cairo.get(), scale, scale);
  return cairo;
}

// The single-pixel surface suffices because the path is only collected, never painted.
Glyph ReadOutline(cairo_scaled_font_t* font, const cairo_glyph_t& which) {
  const PixelBuffer scratch({1, 1});
  const Context cairo = OpenContext(scratch, font, 1);
  cairo_glyph_path(cairo.get(), &which, 1);
  const Handle<cairo_path_t, cairo_path_destroy> path(cairo_copy_path(cairo.get()));

  Glyph glyph;
  D2D_POINT_2F start;
  bool isOpen = false;
  // Cairo follows each figure with a move, which begins none unless a segment comes after it.
  const auto figure = [&]() -> Path& {
    // The move is held back until a segment needs it, so a trailing move leaves no empty figure
    // behind.
    if (!std::exchange(isOpen, true)) glyph.outline.MoveTo(start);
    return glyph.outline;
  };
  const auto close = [&] {
    if (std::exchange(isOpen, false)) glyph.outline.Close();
  };
  // The length counts the header too, so the points of an element start at i + 1 and adding it
  // reaches the next header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const auto point = [&](int n) {
      return D2D_POINT_2F{static_cast<float>(path->data[i + n].point.x / LoadedEmSize),
                          static_cast<float>(path->data[i + n].point.y / LoadedEmSize)};
    };
    switch (path->data[i].header.type) {
      case CAIRO_PATH_MOVE_TO:
        close();
        start = point(1);
        break;
      case CAIRO_PATH_LINE_TO: figure().LineTo(point(1)); break;
      case CAIRO_PATH_CURVE_TO: figure().CurveTo(point(1), point(2), point(3)); break;
      case CAIRO_PATH_CLOSE_PATH: close(); break;
    }
  }
  // The last figure may end without a close, yet outlines must hold closed figures.
  close();
  glyph.bounds = glyph.outline.hull;
  return glyph;
}

// Bitmap fonts have no contours. What stands in for them covers the opaque pixels except the
// darkest, so that a face keeps its eyes and mouth.
Path Stencil(const PixelBuffer& picture) {
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return picture.Row(y) + x * 4; };
  const auto brightness = [](const std::uint8_t* bgra) { return bgra[0] + bgra[1] + bgra[2]; };
  double light = 0;
  double coverage = 0;
  for (std::size_t i = 0; i < picture.Bytes().size(); i += 4) {
    light += brightness(&picture.Bytes()[i]);
    coverage += picture.Bytes()[i + 3] / 255.0;
  }
  // Keeps pixels at least half as bright as the average, multiplied out so that zero coverage
  // needs no division. Two opaque pixels of brightness 600 and 100 give light 700 and coverage 2:
  // 1200 passes the threshold of 350, 200 does not. The width test comes first, which ends the run
  // below at the row's edge before a pixel beyond it is read.
  const auto isInk = [&](std::uint32_t x, std::uint32_t y) {
    return x < picture.Width() && pixel(x, y)[3] >= 128 &&
           brightness(pixel(x, y)) * coverage >= light / 2;
  };

  Path path;
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    for (std::uint32_t x = 0; x < picture.Width(); ++x) {
      if (!isInk(x, y)) continue;
      const auto left = static_cast<float>(x);
      while (isInk(x, y)) ++x;
      const auto top = static_cast<float>(y);
      // One rectangle per run keeps the path short: ink at 2, 3 and 4 gives one from 2 to 5.
      path.AddRectangle({left, top, static_cast<float>(x), top + 1});
    }
  }
  return path;
}

Glyph ReadPicture(cairo_scaled_font_t* font, cairo_glyph_t which) {
  constexpr double Scale = Glyph::PicturePixelsPerEm / LoadedEmSize;
  constexpr auto EmsPerPixel = static_cast<float>(1 / Glyph::PicturePixelsPerEm);
  cairo_text_extents_t ink{};
  cairo_glyph_extents(OpenContext(PixelBuffer({1, 1}), font, Scale).get(), &which, 1, &ink);
  // No ink gives an empty glyph, which Read turns into null.
  if (!(ink.width > 0 && ink.height > 0)) return {};

  // A spare pixel on each side takes up Cairo's rounding of the position.
  const double left = std::floor(ink.x_bearing * Scale) - 1;
  const double top = std::floor(ink.y_bearing * Scale) - 1;
  // Ink from 2.3 to 12.7 pixels gives left 1 and width 11 + 3 = 14, so the picture spans 1 to 15.
  const SizeU size{static_cast<std::uint32_t>(std::ceil(ink.width * Scale)) + 3,
                   static_cast<std::uint32_t>(std::ceil(ink.height * Scale)) + 3};
  Glyph glyph;
  glyph.picture.emplace(size);
  // Shifts the glyph so that pixel column left and row top fall on the picture's first pixel;
  // toEms undoes this shift.
  which.x = -left / Scale;
  which.y = -top / Scale;
  cairo_show_glyphs(OpenContext(*glyph.picture, font, Scale).get(), &which, 1);

  const Matrix3x2F toEms =
      Matrix3x2F::Translation(static_cast<float>(left), static_cast<float>(top)) *
      Matrix3x2F::Scale(EmsPerPixel, EmsPerPixel);
  const D2D_POINT_2F end =
      toEms.TransformPoint({static_cast<float>(size.width), static_cast<float>(size.height)});
  glyph.bounds = {toEms.dx, toEms.dy, end.x, end.y};
  glyph.outline = Stencil(*glyph.picture).Transformed(toEms);
  return glyph;
}

std::shared_ptr<const Glyph> Read(PangoFont* font, PangoGlyph index, bool isColor) {
  // Borrowed from the Pango font, so it is not released here.
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
  if (!scaled) return nullptr;
  const cairo_glyph_t which{index, 0, 0};
  Glyph glyph = isColor ? ReadPicture(scaled, which) : ReadOutline(scaled, which);
  // A picture is kept even if its stencil came out empty.
  if (!glyph.picture && glyph.outline.steps.empty()) return nullptr;
  return std::make_shared<const Glyph>(std::move(glyph));
}

std::size_t SizeInBytes(const Glyph& glyph) {
  return glyph.outline.steps.capacity() * sizeof(Path::Step) +
         (glyph.picture ? glyph.picture->Bytes().size() : 0);
}

}  // namespace

// The key leaves out isColor, so a font and index must always come with the same value.
std::shared_ptr<const Glyph> GlyphCache::Get(PangoFont* font, PangoGlyph index, bool isColor) {
  const std::pair key(font, index);
  if (const auto found = entries.find(key); found != entries.end()) return found->second.glyph;
  // Tested before adding, so the total can pass the limit by the latest glyph. Entries and count
  // are reset together.
  if (bytes > MaxCachedBytes) *this = {};  // Layouts keep the glyphs that are in use.
  auto glyph = Read(font, index, isColor);
  bytes += sizeof(Entry) + (glyph ? SizeInBytes(*glyph) : 0);
  // The key holds a bare pointer; the reference keeps that address from passing to another font
  // while the entry lives. Null is stored too, so a blank glyph is read just once until the cache
  // is emptied.
  entries.emplace(key, Entry{GObjectHandle<PangoFont>(PANGO_FONT(g_object_ref(font))), glyph});
  return glyph;
}

}  // namespace VemraDX::platform::detail
