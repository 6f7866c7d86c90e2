#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace VemraDX {

/// The first frame of an image file, turned upright, for layers to draw. Any thread.
///
/// It holds the way to the pixels, not the pixels: a layer decodes the stream again whenever it
/// builds its bitmap. So the stream has to stay readable, and damage deep inside the file shows
/// only then.
class DXImageSource final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXImageSource";

  using Operation = IAsyncOperation<std::shared_ptr<DXImageSource>>;
  using BitmapSource = std::shared_ptr<const IWICBitmapSource>;

  static std::shared_ptr<Operation> CreateFromStreamAsync(
      std::shared_ptr<IRandomAccessStream> stream);

  /// Scales an image whose longer side exceeds `maxSize` down to that.
  static std::shared_ptr<Operation> CreateFromStreamWithMaxSizeAsync(
      std::shared_ptr<IRandomAccessStream> stream, std::uint32_t maxSize);

  DXImageSource(Key, std::shared_ptr<IWICImagingFactory> factory, BitmapSource source);

  /// The size of the scaled copy while there is one, otherwise of the image.
  Size PixelSize() const;

  /// For layers: makes a scaled copy when the image exceeds `maxSize`, and otherwise drops the
  /// copy. Returns what GetBitmapSource gives at that moment, which another holder's layer may
  /// change.
  BitmapSource FitToMaxSize(std::uint32_t maxSize);

  /// For layers: the scaled copy while there is one, otherwise the image.
  BitmapSource GetBitmapSource() const;

  /// For layers: the image's own size, whatever copy there is.
  SizeU UnscaledSize() const { return size; }

 private:
  static std::shared_ptr<DXImageSource> LoadFromStream(std::shared_ptr<IRandomAccessStream> stream,
                                                       std::uint32_t maxSize);

  mutable CriticalSection lock;
  const std::shared_ptr<IWICImagingFactory> factory;
  const BitmapSource source;
  const SizeU size;
  BitmapSource scaledSource;
};

}  // namespace VemraDX
