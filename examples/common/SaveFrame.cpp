/*
 * Wraps the frame's pixel buffer in a WIC bitmap, using the buffer's own size, format and stride,
 * then encodes it as PNG into a stream opened with FileAccessMode::Create.
 */
#include "common/SaveFrame.h"

#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace example {

using namespace VemraDX::platform;

void SaveFrame(const Frame& frame, const std::filesystem::path& path) {
  const PixelBuffer& pixels = *NotNull(frame.pixels, "frame");
  const IWICImagingFactory imaging;
  const auto bitmap = imaging.CreateBitmapFromMemory(pixels.Size(), pixels.Format(),
                                                     pixels.Stride(), pixels.Bytes());
  imaging.CreateEncoder(GUID_ContainerFormatPng)
      ->WriteSource(*bitmap, *OpenFileStream(path, FileAccessMode::Create));
}

}  // namespace example
