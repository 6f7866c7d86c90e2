/*
 * Makes the imaging factory and, with a factory that the caller passes in, limits the size of
 * bitmap sources and encodes them to a stream, keeping no state between calls.
 */
#include "vemra/core/ImagePipeline.h"

#include <algorithm>

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {

std::shared_ptr<IWICImagingFactory> CreateImagingFactory() {
  std::shared_ptr<IWICImagingFactory> factory;
  ThrowIfFailed(CreateInstanceFromApp(factory), "Cannot create the imaging factory");
  return factory;
}

IWICImagingFactory::Source ScaleToFitMaxSize(const IWICImagingFactory& factory,
                                             IWICImagingFactory::Source source,
                                             std::uint32_t maxSize) {
  const SizeU size = source->GetSize();
  // The limit is inclusive and nothing is enlarged: with a `maxSize` of 4096, a source of 4096 by
  // 100 comes back as it is, while one of 4097 by 100 gets a scaler.
  if (std::max(size.width, size.height) <= maxSize) return source;
  return factory.CreateBitmapScaler(std::move(source), FitSize(size.width, size.height, maxSize));
}

void EncodeImage(const IWICImagingFactory& factory, const IWICBitmapSource& source,
                 const Guid& containerFormat, const std::shared_ptr<IRandomAccessStream>& stream) {
  const auto encoder = factory.CreateEncoder(containerFormat);
  // A null stream is refused before anything is written, though the encoder has been made by then.
  encoder->WriteSource(source, *NotNull(stream, "stream"));
}

}  // namespace VemraDX
