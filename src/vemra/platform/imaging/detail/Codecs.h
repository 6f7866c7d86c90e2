#pragma once

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/imaging/detail/ImageFile.h"

// The codec of each format, behind one shape. A codec reads only the bytes it is given, and its
// failures raise WINCODEC_ERR_BADIMAGE with the underlying library's reason.
namespace VemraDX::platform::detail {

struct Codec {
  /// The size that the header claims. It costs no more than reading the header.
  SizeU (*readSize)(const ImageFile& file);
  /// The whole first frame in premultiplied BGRA, as stored (not turned). Raises when the file
  /// no longer has the size that `readSize` gave, or when its data ends before the picture does.
  PixelBuffer (*decode)(const ImageFile& file, SizeU size);
};

extern const Codec JpegCodec;
extern const Codec TiffCodec;
extern const Codec PngCodec;
extern const Codec BmpCodec;
extern const Codec GifCodec;

/// Raises when a file opened at `opened` decodes at another size.
void ExpectSameSize(SizeU found, SizeU opened);

}  // namespace VemraDX::platform::detail
