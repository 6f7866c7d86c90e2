#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

// The imaging steps that image sources, video frames and the offscreen renderer share.
namespace VemraDX {

std::shared_ptr<IWICImagingFactory> CreateImagingFactory();

/// `source` itself when it fits, otherwise scaled down so that its longer side is `maxSize`.
IWICImagingFactory::Source ScaleToFitMaxSize(const IWICImagingFactory& factory,
                                             IWICImagingFactory::Source source,
                                             std::uint32_t maxSize);

/// Writes `source` as an image file at the stream's position.
void EncodeImage(const IWICImagingFactory& factory, const IWICBitmapSource& source,
                 const Guid& containerFormat, const std::shared_ptr<IRandomAccessStream>& stream);

}  // namespace VemraDX
