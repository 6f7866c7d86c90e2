#include <algorithm>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/GdkPixbuf.h"
#include "vemra/platform/imaging/detail/ImageFile.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"

namespace VemraDX::platform {
namespace {

constexpr const char* CannotDecode = "Cannot decode the image";

// One run of a codec over a file.
class Loader {
 public:
  explicit Loader(const detail::ImageFile& file)
      : bytes(file.bytes), needsEveryRow(file.needsEveryRow) {
    detail::GLibError error;
    loader.reset(gdk_pixbuf_loader_new_with_type(file.codec, error.Out()));
    if (!loader) throw error.ToException(WINCODEC_ERR_COMPONENTNOTFOUND, CannotDecode);
    g_signal_connect_data(loader.get(), "size-prepared", reinterpret_cast<GCallback>(OnSizeKnown),
                          this, nullptr, GConnectFlags{});
    g_signal_connect_data(loader.get(), "area-updated", reinterpret_cast<GCallback>(OnRowsDecoded),
                          this, nullptr, GConnectFlags{});
  }
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;
  ~Loader() { gdk_pixbuf_loader_close(loader.get(), nullptr); }

  SizeU ReadSize() {
    detail::GLibError error;
    Feed(error);
    if (!foundSize) throw error.ToException(WINCODEC_ERR_BADIMAGE, CannotDecode);
    return *foundSize;
  }

  /// The result lives as long as the loader.
  const GdkPixbuf& Decode(SizeU size) {
    expectedSize = size;
    detail::GLibError error;
    const GdkPixbuf* image = Feed(error) ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (foundSize && foundSize != size) {
      throw Exception(WINCODEC_ERR_BADIMAGE, "The image has changed since it was opened");
    }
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
    self.rowsDecoded = std::max<std::int64_t>(self.rowsDecoded, std::int64_t{y} + height);
  }

  bool Feed(detail::GLibError& error) {
    constexpr std::size_t ChunkSize = 1 << 15;
    for (std::size_t at = 0; at < bytes.size(); at += ChunkSize) {
      if (foundSize && foundSize != expectedSize) return false;
      const std::size_t count = std::min(ChunkSize, bytes.size() - at);
      if (!gdk_pixbuf_loader_write(loader.get(), &bytes[at], count, error.Out())) return false;
    }
    return gdk_pixbuf_loader_close(loader.get(), error.Out());
  }

  std::span<const std::uint8_t> bytes;
  bool needsEveryRow;
  std::int64_t rowsDecoded = 0;
  detail::GObjectHandle<GdkPixbufLoader> loader;
  std::optional<SizeU> expectedSize;
  std::optional<SizeU> foundSize;
};

enum class Alpha { None, Straight, Premultiplied };

template <Alpha Kind>
void ConvertRow(const std::uint8_t* from, std::uint8_t* to, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, from += Kind == Alpha::None ? 3 : 4, to += 4) {
    const unsigned alpha = Kind == Alpha::None ? 255 : from[3];
    for (std::size_t i = 0; i < 3; ++i) {
      const unsigned value = from[2 - i];
      to[i] = static_cast<std::uint8_t>(Kind == Alpha::Straight ? (value * alpha + 127) / 255
                                                                : std::min(value, alpha));
    }
    to[3] = static_cast<std::uint8_t>(alpha);
  }
}

PixelBuffer ToPremultipliedBgra(const GdkPixbuf& image, SizeU size, bool isPremultiplied) {
  auto convert = isPremultiplied ? ConvertRow<Alpha::Premultiplied> : ConvertRow<Alpha::Straight>;
  if (!gdk_pixbuf_get_has_alpha(&image)) convert = ConvertRow<Alpha::None>;
  PixelBuffer result(size);
  const std::uint8_t* first = gdk_pixbuf_read_pixels(&image);
  const std::size_t stride = gdk_pixbuf_get_rowstride(&image);
  detail::ForEachRow(
      size, [&](std::size_t y) { convert(first + y * stride, result.Row(y), size.width); });
  return result;
}

class DecodedFrame final : public IWICBitmapFrameDecode {
 public:
  explicit DecodedFrame(std::shared_ptr<IRandomAccessStream> source) : stream(std::move(source)) {
    const detail::ImageFile file = detail::ReadImageFile(*stream);
    orientationPath = file.orientationPath;
    orientation = file.orientation;
    size = Loader(file).ReadSize();
    const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
    if (pixels == 0 || pixels > std::min(PixelBuffer::MaxPixels, file.maxPixels)) {
      throw Exception(WINCODEC_ERR_IMAGESIZEOUTOFRANGE,
                      "The image claims a size of " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " pixels");
    }
  }

  SizeU GetSize() const override { return size; }

  std::shared_ptr<const PixelBuffer> GetPixels() const override {
    const detail::ImageFile file = detail::ReadImageFile(*stream);
    return std::make_shared<PixelBuffer>(
        ToPremultipliedBgra(Loader(file).Decode(size), size, file.isPremultiplied));
  }

  std::optional<std::uint16_t> GetMetadataByName(std::wstring_view path) const override {
    return path == orientationPath ? orientation : std::nullopt;
  }

 private:
  std::shared_ptr<IRandomAccessStream> stream;
  SizeU size;
  std::wstring_view orientationPath;
  std::optional<std::uint16_t> orientation;
};

}  // namespace

std::shared_ptr<IWICBitmapFrameDecode> IWICImagingFactory::CreateDecoderFromStream(
    std::shared_ptr<IRandomAccessStream> stream) const {
  detail::PrepareGdkPixbuf();
  return std::make_shared<DecodedFrame>(NotNull(std::move(stream), "stream"));
}

}  // namespace VemraDX::platform
