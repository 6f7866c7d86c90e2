/*
 * Builds imaging pipelines out of stages that do their work when pixels are asked for. The scaler,
 * format converter and flip-rotator each wrap their source in a Stage with a function and a size
 * settled up front. A call to GetPixels on the last stage pulls pixels through the whole chain,
 * while the two bitmap makers fill their memory immediately.
 */
#include "vemra/platform/imaging/IWICImagingFactory.h"

#include <cstring>
#include <functional>

#include "vemra/platform/imaging/detail/PixelOperations.h"

namespace VemraDX::platform {
namespace {

using Pixels = std::shared_ptr<const PixelBuffer>;

// A stage that passes its source's pixels through one function.
class Stage final : public IWICBitmapSource {
 public:
  Stage(IWICImagingFactory::Source source, SizeU size, std::function<Pixels(const Pixels&)> apply)
      : source(std::move(source)), size(size), apply(std::move(apply)) {}

  SizeU GetSize() const override { return size; }
  // Nothing is cached here: each call runs the source again.
  Pixels GetPixels() const override { return apply(source->GetPixels()); }

 private:
  IWICImagingFactory::Source source;
  SizeU size;
  std::function<Pixels(const Pixels&)> apply;
};

}  // namespace

std::shared_ptr<IWICBitmap> IWICImagingFactory::CreateBitmap(SizeU size) const {
  return std::make_shared<IWICBitmap>(std::make_shared<PixelBuffer>(size));
}

std::shared_ptr<IWICBitmap> IWICImagingFactory::CreateBitmapFromMemory(
    SizeU size, PixelFormat format, std::size_t stride, std::span<const std::uint8_t> bytes) const {
  auto pixels = std::make_shared<PixelBuffer>(size, format);
  const std::size_t rowBytes = size.width * pixels->BytesPerPixel();
  // The last row needs no padding after it. With rows of 8 bytes, a stride of 12 and a height of
  // 3, 32 bytes are enough: (32 - 8) / 12 = 2. With 31 the quotient is 1, and it raises. Dividing
  // avoids a product that could overflow.
  if (stride < rowBytes || bytes.size() < rowBytes ||
      (bytes.size() - rowBytes) / stride < size.height - 1) {
    throw Exception(E_INVALIDARG, "The memory is too small for a picture of that size");
  }
  for (std::size_t y = 0; y < size.height; ++y) {
    std::memcpy(pixels->Row(y), &bytes[y * stride], rowBytes);
  }
  return std::make_shared<IWICBitmap>(std::move(pixels));
}

IWICImagingFactory::Source IWICImagingFactory::CreateBitmapScaler(Source source, SizeU size) const {
  if (size.width == 0 || size.height == 0) {
    throw Exception(E_INVALIDARG, "A picture cannot be scaled to a side of 0 pixels");
  }
  return std::make_shared<Stage>(std::move(source), size, [size](const Pixels& pixels) {
    return std::make_shared<PixelBuffer>(detail::ScaleByArea(*pixels, size));
  });
}

IWICImagingFactory::Source IWICImagingFactory::CreateFormatConverter(Source source) const {
  // Read before the call below, because `source` is moved from among its arguments.
  const SizeU size = source->GetSize();
  return std::make_shared<Stage>(std::move(source), size, [](const Pixels& pixels) -> Pixels {
    // Pixels already in this format are passed on as the same buffer, without a copy.
    if (pixels->Format() == PixelFormat::PBGRA32) return pixels;
    return std::make_shared<PixelBuffer>(detail::MakeOpaque(*pixels));
  });
}

IWICImagingFactory::Source IWICImagingFactory::CreateBitmapFlipRotator(Source source,
                                                                       unsigned options) const {
  // The size after turning must be known now, as GetSize answers without running the pipeline.
  const SizeU size = detail::RotatedSize(source->GetSize(), options);
  return std::make_shared<Stage>(std::move(source), size, [options](const Pixels& pixels) {
    return std::make_shared<PixelBuffer>(detail::FlipAndRotate(*pixels, options));
  });
}

}  // namespace VemraDX::platform
