/*
 * Decodes an image file by feeding its bytes in chunks to a gdk-pixbuf loader, which reports back
 * through two signals: the picture's size, then the rows done so far. A size query stops the codec
 * once the size is known, while a decode goes on only if that size is the one the caller expects.
 * The finished pixbuf is then copied into a premultiplied BGRA buffer. A loader serves a single
 * feed, which ends by closing it.
 */
#include <algorithm>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/Codecs.h"
#include "vemra/platform/imaging/detail/GdkPixbuf.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"

// PNG, BMP and GIF go through gdk-pixbuf's codecs, which read the data in steps.
namespace VemraDX::platform::detail {
namespace {

constexpr const char* CannotDecode = "Cannot decode the image";

// One run of a codec over a file.
class Loader {
 public:
  Loader(const ImageFile& file, const char* codec)
      : bytes(file.bytes), needsEveryRow(file.needsEveryRow) {
    PrepareGdkPixbuf();
    GLibError error;
    loader.reset(gdk_pixbuf_loader_new_with_type(codec, error.Out()));
    if (!loader) throw error.ToException(WINCODEC_ERR_COMPONENTNOTFOUND, CannotDecode);
    // Both handlers are connected before any data is written, since the size is announced during
    // the writes and would otherwise be missed.
    g_signal_connect_data(loader.get(), "size-prepared", reinterpret_cast<GCallback>(OnSizeKnown),
                          this, nullptr, GConnectFlags{});
    g_signal_connect_data(loader.get(), "area-updated", reinterpret_cast<GCallback>(OnRowsDecoded),
                          this, nullptr, GConnectFlags{});
  }
  // The signal handlers hold this object's address, which a copy would not share.
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  // GdkPixbuf wants a loader closed before its release. Closing one that Feed has already closed
  // does nothing.
  ~Loader() { gdk_pixbuf_loader_close(loader.get(), nullptr); }

  SizeU ReadSize() {
    GLibError error;
    // The answer does not matter here: with no size expected, whatever size is found counts as a
    // mismatch and ends the feed early.
    Feed(error);
    if (!foundSize) throw error.ToException(WINCODEC_ERR_BADIMAGE, CannotDecode);
    return *foundSize;
  }

  /// The result lives as long as the loader.
  const GdkPixbuf& Decode(SizeU size) {
    expectedSize = size;
    GLibError error;
    const GdkPixbuf* image = Feed(error) ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // Comes before the check for a missing image, so that a changed size is reported as such and
    // not as a failure to decode.
    if (foundSize) ExpectSameSize(*foundSize, size);
    if (!image || SizeOf(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image)) != size) {
      throw error.ToException(WINCODEC_ERR_BADIMAGE, CannotDecode);
    }
    if (needsEveryRow && rowsDecoded < size.height) {
      throw Exception(WINCODEC_ERR_BADIMAGE, "The image's data ends before its last row");
    }
    return *image;
  }

 private:
  static SizeU SizeOf(int width, int height) {
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  }

  // Asking for a size of 0 stops the codec before it allocates the picture.
  static void OnSizeKnown(GdkPixbufLoader* loader, int width, int height, void* context) {
    auto& self = *static_cast<Loader*>(context);
    self.foundSize = SizeOf(width, height);
    if (self.foundSize != self.expectedSize) gdk_pixbuf_loader_set_size(loader, 0, 0);
  }

  static void OnRowsDecoded(GdkPixbufLoader*, int, int y, int, int height, void* context) {
    auto& self = *static_cast<Loader*>(context);
    // Keeps the furthest row reached, not a sum: y 90 with height 10 gives 100.
    self.rowsDecoded = std::max<std::int64_t>(self.rowsDecoded, std::int64_t{y} + height);
  }

  bool Feed(GLibError& error) {
    // A file of 70,000 bytes goes in as 32,768, 32,768 and 4,464.
    constexpr std::size_t ChunkSize = 1 << 15;
    for (std::size_t at = 0; at < bytes.size(); at += ChunkSize) {
      // This leaves the error unset, so both callers look at foundSize before they use it.
      if (foundSize && foundSize != expectedSize) return false;
      const std::size_t count = std::min(ChunkSize, bytes.size() - at);
      if (!gdk_pixbuf_loader_write(loader.get(), &bytes[at], count, error.Out())) return false;
    }
    return gdk_pixbuf_loader_close(loader.get(), error.Out());
  }

  std::span<const std::uint8_t> bytes;
  bool needsEveryRow;
  std::int64_t rowsDecoded = 0;
  GObjectHandle<GdkPixbufLoader> loader;
  std::optional<SizeU> expectedSize;
  std::optional<SizeU> foundSize;
};

PixelBuffer ToPremultipliedBgra(const GdkPixbuf& image, SizeU size, bool isPremultiplied) {
  RowAlpha alpha = isPremultiplied ? RowAlpha::Premultiplied : RowAlpha::Straight;
  if (!gdk_pixbuf_get_has_alpha(&image)) alpha = RowAlpha::None;
  PixelBuffer result(size);
  const std::uint8_t* first = gdk_pixbuf_read_pixels(&image);
  // Rows may be padded, so they are found by the stride and not by the width.
  const std::size_t stride = gdk_pixbuf_get_rowstride(&image);
  ForEachRow(size, [&](std::size_t y) {
    RgbRowToPremultipliedBgra(first + y * stride, result.Row(y), size.width, alpha);
  });
  return result;
}

template <const char* Name>
SizeU ReadSize(const ImageFile& file) {
  return Loader(file, Name).ReadSize();
}

template <const char* Name>
PixelBuffer Decode(const ImageFile& file, SizeU size) {
  Loader loader(file, Name);
  return ToPremultipliedBgra(loader.Decode(size), size, file.isPremultiplied);
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char Png[] = "png";
constexpr char Bmp[] = "bmp";
constexpr char Gif[] = "gif";

}  // namespace

const Codec PngCodec{ReadSize<Png>, Decode<Png>};
const Codec BmpCodec{ReadSize<Bmp>, Decode<Bmp>};
const Codec GifCodec{ReadSize<Gif>, Decode<Gif>};

}  // namespace VemraDX::platform::detail
