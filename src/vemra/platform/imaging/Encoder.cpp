/*
 * Encodes a picture through gdk-pixbuf and writes the finished file to a stream. CreateEncoder
 * picks a row of the Containers table, and the encoder keeps a reference to it. WriteSource then
 * runs the source's pipeline, turns its pixels into straight RGB or RGBA, encodes them in memory
 * and writes the result in one call.
 */
#include <algorithm>
#include <array>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/GdkPixbuf.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"

namespace VemraDX::platform {
namespace {

struct Container {
  Guid format;
  const char* codec;
  // When false, the alpha is dropped after the colours are made straight, so a half transparent
  // red is stored as full red.
  bool storesAlpha;
  /// The codec's options, as two lists that end with null.
  std::array<const char*, 4> keys;
  // Pairs with `keys` by index. Three options fit at most, as the last slot has to stay null.
  std::array<const char*, 4> values;
};

constexpr Container Containers[] = {
    {GUID_ContainerFormatBmp, "bmp", false, {}, {}},
    {GUID_ContainerFormatJpeg, "jpeg", false, {"x-dpi", "y-dpi", "quality"}, {"96", "96", "90"}},
    {GUID_ContainerFormatPng, "png", true, {"x-dpi", "y-dpi"}, {"96", "96"}},
    {GUID_ContainerFormatTiff, "tiff", true, {"x-dpi", "y-dpi", "compression"}, {"96", "96", "5"}},
};

// Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. The cap matters for a colour larger than its alpha, such as 200 at 100, which would come to
// 510 and not fit a byte.
std::uint8_t Straight(unsigned premultiplied, unsigned alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min((premultiplied * 255 + alpha / 2) / alpha, 255U));
}

detail::GObjectHandle<GdkPixbuf> ToStraightRgb(const PixelBuffer& pixels, bool keepAlpha) {
  const bool isPremultiplied = pixels.Format() == PixelFormat::PBGRA32;
  // A format other than PBGRA32 gets three channels even if alpha is to be kept, since its fourth
  // byte is not read as alpha.
  const std::size_t channels = isPremultiplied && keepAlpha ? 4 : 3;
  detail::GObjectHandle<GdkPixbuf> image(gdk_pixbuf_new(GDK_COLORSPACE_RGB, channels == 4, 8,
                                                        static_cast<int>(pixels.Width()),
                                                        static_cast<int>(pixels.Height())));
  if (!image) throw Exception(E_OUTOFMEMORY, "There is not enough memory to encode the image");
  std::uint8_t* first = gdk_pixbuf_get_pixels(image.get());
  // Rows may be padded, so they are found by the stride and not by width times channels.
  const std::size_t stride = gdk_pixbuf_get_rowstride(image.get());
  detail::ForEachRow(pixels.Size(), [&](std::size_t y) {
    const std::uint8_t* from = pixels.Row(y);
    std::uint8_t* to = first + y * stride;
    for (std::size_t x = 0; x < pixels.Width(); ++x, from += 4, to += channels) {
      const std::uint8_t alpha = isPremultiplied ? from[3] : 255;
      for (std::size_t i = 0; i < 3; ++i) {
        // The index 2 - i swaps BGR to RGB. Opaque pixels skip the division, which would return
        // the same value.
        to[i] = alpha == 255 ? from[2 - i] : Straight(from[2 - i], alpha);
      }
      if (channels == 4) to[3] = alpha;
    }
  });
  return image;
}

class Encoder final : public IWICBitmapEncoder {
 public:
  explicit Encoder(const Container& container) : container(container) {}

  // Encoding to memory first keeps a failing stream's exception out of the codec's C frames.
  void WriteSource(const IWICBitmapSource& source, IRandomAccessStream& stream) const override {
    const auto image = ToStraightRgb(*source.GetPixels(), container.storesAlpha);
    char* buffer = nullptr;
    gsize size = 0;
    detail::GLibError error;
    if (!gdk_pixbuf_save_to_bufferv(image.get(), &buffer, &size, container.codec,
                                    const_cast<char**>(container.keys.data()),
                                    const_cast<char**>(container.values.data()), error.Out())) {
      throw error.ToException(E_FAIL, "Cannot encode the image");
    }
    // Owns the codec's buffer from here, so it is freed with g_free even if the stream raises.
    const Handle<char, g_free> file(buffer);
    stream.Write({reinterpret_cast<const std::uint8_t*>(file.get()), size});
    stream.Flush();
  }

 private:
  const Container& container;
};

}  // namespace

std::unique_ptr<IWICBitmapEncoder> IWICImagingFactory::CreateEncoder(
    const Guid& containerFormat) const {
  detail::PrepareGdkPixbuf();
  for (const Container& container : Containers) {
    if (container.format == containerFormat) return std::make_unique<Encoder>(container);
  }
  throw Exception(WINCODEC_ERR_COMPONENTNOTFOUND,
                  "There is no encoder for this container; BMP, JPEG, PNG and TIFF have one");
}

}  // namespace VemraDX::platform
