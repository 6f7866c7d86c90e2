/*
 * Opens an image stream as a frame that checks the claimed size at once and decodes later. The
 * constructor keeps the size and orientation but not the file's bytes. GetPixels therefore reads
 * the stream again on every call and hands the kept size to the codec, which raises if the picture
 * no longer matches it.
 */
#include <algorithm>
#include <string>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/Codecs.h"

namespace VemraDX::platform {
namespace {

class DecodedFrame final : public IWICBitmapFrameDecode {
 public:
  explicit DecodedFrame(std::shared_ptr<IRandomAccessStream> source) : stream(std::move(source)) {
    const detail::ImageFile file = detail::ReadImageFile(*stream);
    orientationPath = file.orientationPath;
    orientation = file.orientation;
    size = file.codec->readSize(file);
    // Widened to 64 bits before multiplying: 65536 x 65536 would wrap to 0 in 32 bits. An empty
    // picture is refused like one that is too large, before any pixels are decoded.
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
    return std::make_shared<PixelBuffer>(file.codec->decode(file, size));
  }

  std::optional<std::uint16_t> GetMetadataByName(std::wstring_view path) const override {
    // Even a matching path gives nothing when the file held no orientation.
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
  return std::make_shared<DecodedFrame>(NotNull(std::move(stream), "stream"));
}

}  // namespace VemraDX::platform
