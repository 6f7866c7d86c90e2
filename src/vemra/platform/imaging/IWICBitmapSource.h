#pragma once

#include <memory>

#include "vemra/platform/base/PixelBuffer.h"

namespace VemraDX::platform {

/// A stage of an imaging pipeline. It knows its size, and makes its pixels anew whenever it is
/// asked, from any number of threads.
class IWICBitmapSource {
 public:
  virtual ~IWICBitmapSource() = default;

  virtual SizeU GetSize() const = 0;

  /// Runs the pipeline up to this stage. Failures to read or decode are raised here.
  virtual std::shared_ptr<const PixelBuffer> GetPixels() const = 0;
};

/// Pixels in memory. GetPixels gives these very pixels, so it shows what is drawn into them later.
class IWICBitmap final : public IWICBitmapSource {
 public:
  explicit IWICBitmap(std::shared_ptr<PixelBuffer> pixels) : pixels(std::move(pixels)) {}

  SizeU GetSize() const override { return pixels->Size(); }
  std::shared_ptr<const PixelBuffer> GetPixels() const override { return pixels; }
  const std::shared_ptr<PixelBuffer>& WritablePixels() { return pixels; }

 private:
  std::shared_ptr<PixelBuffer> pixels;
};

}  // namespace VemraDX::platform
