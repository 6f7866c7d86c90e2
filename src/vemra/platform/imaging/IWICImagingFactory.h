#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Guid.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/imaging/IWICBitmapSource.h"

namespace VemraDX::platform {

inline constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = MakeHResult(0x88982F50);
inline constexpr HRESULT WINCODEC_ERR_IMAGESIZEOUTOFRANGE = MakeHResult(0x88982F51);
inline constexpr HRESULT WINCODEC_ERR_BADIMAGE = MakeHResult(0x88982F60);

inline constexpr Guid GUID_ContainerFormatBmp{
    0x0AF1D87E, 0xFCFE, 0x4188, {0xBD, 0xEB, 0xA7, 0x90, 0x64, 0x71, 0xCB, 0xE3}};
inline constexpr Guid GUID_ContainerFormatJpeg{
    0x19E4A5AA, 0x5662, 0x4FC5, {0xA0, 0xC0, 0x17, 0x58, 0x02, 0x8E, 0x10, 0x57}};
inline constexpr Guid GUID_ContainerFormatPng{
    0x1B7CFAF4, 0x713F, 0x473C, {0xBB, 0xCD, 0x61, 0x37, 0x42, 0x5F, 0xAE, 0xAF}};
inline constexpr Guid GUID_ContainerFormatTiff{
    0x163BCC30, 0xE2E9, 0x4F0B, {0x96, 0x1D, 0xA3, 0xE9, 0xFD, 0xB7, 0x88, 0xA3}};

/// One rotation (clockwise) may be combined with the flips, which are applied first.
enum WICBitmapTransformOptions : unsigned {
  WICBitmapTransformRotate0 = 0,
  WICBitmapTransformRotate90 = 1,
  WICBitmapTransformRotate180 = 2,
  WICBitmapTransformRotate270 = 3,
  WICBitmapTransformFlipHorizontal = 8,
  WICBitmapTransformFlipVertical = 16,
};

/// The first frame of an image file as it is stored, not turned, in premultiplied BGRA.
class IWICBitmapFrameDecode : public IWICBitmapSource {
 public:
  /// The unsigned 16-bit value at a metadata path, or nothing when there is none of that type.
  /// The paths known are the orientation's: "/app1/ifd/{ushort=274}" and "/ifd/{ushort=274}".
  virtual std::optional<std::uint16_t> GetMetadataByName(std::wstring_view path) const = 0;
};

/// Writes pictures in one container format, at 96 DPI.
class IWICBitmapEncoder {
 public:
  virtual ~IWICBitmapEncoder() = default;

  /// Writes one whole file at the stream's position and flushes the stream. Colours are stored
  /// straight, and without their alpha in BMP and JPEG. After a failure, what was written stays.
  virtual void WriteSource(const IWICBitmapSource& source, IRandomAccessStream& stream) const = 0;
};

/// Makes the stages of imaging pipelines. Any thread.
class IWICImagingFactory {
 public:
  using Source = std::shared_ptr<const IWICBitmapSource>;

  /// Checks the header and the end of a JPEG, PNG, BMP, GIF or TIFF file. The frame keeps the
  /// stream, and decodes it each time that its pixels are asked for.
  std::shared_ptr<IWICBitmapFrameDecode> CreateDecoderFromStream(
      std::shared_ptr<IRandomAccessStream> stream) const;

  /// Raises WINCODEC_ERR_COMPONENTNOTFOUND for any container but the four above.
  std::unique_ptr<IWICBitmapEncoder> CreateEncoder(const Guid& containerFormat) const;

  /// Transparent premultiplied BGRA.
  std::shared_ptr<IWICBitmap> CreateBitmap(SizeU size) const;

  /// A copy of the rows in `bytes`. Raises invalid-argument when they do not fit the size.
  std::shared_ptr<IWICBitmap> CreateBitmapFromMemory(SizeU size, PixelFormat format,
                                                     std::size_t stride,
                                                     std::span<const std::uint8_t> bytes) const;

  /// Scales by averaging areas (Fant). A side of 0 raises invalid-argument.
  Source CreateBitmapScaler(Source source, SizeU size) const;

  /// Converts 32-bit pixels to premultiplied BGRA.
  Source CreateFormatConverter(Source source) const;

  /// `options` are WICBitmapTransformOptions.
  Source CreateBitmapFlipRotator(Source source, unsigned options) const;
};

}  // namespace VemraDX::platform
