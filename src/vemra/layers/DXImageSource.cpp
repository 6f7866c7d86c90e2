/*
 * Opens an image stream through WIC and chains conversion, scaling and turning into one bitmap
 * source. Both creation calls end in LoadFromStream, run by RunAsync. Afterwards FitToMaxSize can
 * put one more scaler on top or take it off, and PixelSize and GetBitmapSource follow whichever
 * source is current. The lock guards `scaledSource`, the one data member that changes after
 * construction.
 */
#include "vemra/layers/DXImageSource.h"

#include <algorithm>
#include <limits>

#include "vemra/core/ImagePipeline.h"
#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

using BitmapSource = DXImageSource::BitmapSource;

// JPEG files keep the tag under the app1 segment, TIFF files directly under the ifd. With neither,
// the result is 0, which ApplyExifOrientation leaves unturned.
std::uint16_t ReadExifOrientation(const IWICBitmapFrameDecode& frame) {
  if (const auto value = frame.GetMetadataByName(L"/app1/ifd/{ushort=274}")) return *value;
  return frame.GetMetadataByName(L"/ifd/{ushort=274}").value_or(0);
}

BitmapSource ApplyExifOrientation(const IWICImagingFactory& factory, BitmapSource source,
                                  std::uint16_t orientation) {
  constexpr unsigned OptionsFromOrientation2[] = {
      WICBitmapTransformFlipHorizontal,
      WICBitmapTransformFlipHorizontal | WICBitmapTransformFlipVertical,
      WICBitmapTransformFlipVertical,
      WICBitmapTransformRotate90 | WICBitmapTransformFlipVertical,
      WICBitmapTransformRotate90,
      WICBitmapTransformRotate270 | WICBitmapTransformFlipVertical,
      WICBitmapTransformRotate270,
  };
  // Keeps the index below within 0 to 6. Orientation 6, for example, takes entry 4, a quarter
  // turn, while 0, 1 and values above 8 return the source as it is.
  if (orientation < 2 || orientation > 8) return source;
  return factory.CreateBitmapFlipRotator(std::move(source),
                                         OptionsFromOrientation2[orientation - 2]);
}

BitmapSource DecodeImageFrame(const IWICImagingFactory& factory,
                              std::shared_ptr<IRandomAccessStream> stream, std::uint32_t maxSize) {
  const auto frame = factory.CreateDecoderFromStream(std::move(stream));
  // Scaling before turning is sound because the limit applies to the longer side, whichever way it
  // lies: 4000x3000 with a limit of 1000 and orientation 6 becomes 1000x750, then 750x1000. The
  // orientation is read from the frame, since converted sources carry no metadata.
  auto converted = factory.CreateFormatConverter(ScaleToFitMaxSize(factory, frame, maxSize));
  return ApplyExifOrientation(factory, std::move(converted), ReadExifOrientation(*frame));
}

}  // namespace

std::shared_ptr<DXImageSource::Operation> DXImageSource::CreateFromStreamAsync(
    std::shared_ptr<IRandomAccessStream> stream) {
  // No side can exceed this limit, so nothing is scaled.
  return CreateFromStreamWithMaxSizeAsync(std::move(stream),
                                          std::numeric_limits<std::uint32_t>::max());
}

std::shared_ptr<DXImageSource::Operation> DXImageSource::CreateFromStreamWithMaxSizeAsync(
    std::shared_ptr<IRandomAccessStream> stream, std::uint32_t maxSize) {
  return RunAsync(
      [stream = std::move(stream), maxSize] { return LoadFromStream(stream, maxSize); });
}

std::shared_ptr<DXImageSource> DXImageSource::LoadFromStream(
    std::shared_ptr<IRandomAccessStream> stream, std::uint32_t maxSize) {
  auto factory = CreateImagingFactory();
  auto source = DecodeImageFrame(*factory, std::move(stream), maxSize);
  return std::make_shared<DXImageSource>(Key{}, std::move(factory), std::move(source));
}

// `size` reads the member `source`, not the moved-from `image`, and so relies on `source` being
// declared before it.
DXImageSource::DXImageSource(Key, std::shared_ptr<IWICImagingFactory> factory, BitmapSource image)
    : factory(std::move(factory)), source(std::move(image)), size(source->GetSize()) {}

Size DXImageSource::PixelSize() const {
  const SizeU current = GetBitmapSource()->GetSize();
  return {static_cast<float>(current.width), static_cast<float>(current.height)};
}

BitmapSource DXImageSource::FitToMaxSize(std::uint32_t maxSize) {
  const std::lock_guard guard(lock);
  if (maxSize >= std::max(size.width, size.height)) {
    scaledSource.reset();
    return source;
  }
  // Starts from the full image, not from an earlier copy, so repeated calls lose no extra quality.
  // An 8192x4096 image with a limit of 4096 gives 4096x2048; a second call with that limit reuses
  // the scaler.
  const SizeU fitted = FitSize(size.width, size.height, maxSize);
  if (!scaledSource || scaledSource->GetSize() != fitted) {
    scaledSource = factory->CreateBitmapScaler(source, fitted);
  }
  return scaledSource;
}

BitmapSource DXImageSource::GetBitmapSource() const {
  const std::lock_guard guard(lock);
  return scaledSource ? scaledSource : source;
}

}  // namespace VemraDX
