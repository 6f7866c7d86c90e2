/*
 * Turns decoded video frames into samples whose pixels are converted only when asked for. The
 * constructor settles the media type and the converter from the stream's parameters and display
 * matrix; Read then wraps each decoded frame with that size and a share of the converter, so a
 * sample can outlive the reader.
 */
#include "vemra/platform/media/detail/VideoTrackReader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"

namespace VemraDX::platform::detail {
namespace {

class DecodedPicture final : public VideoSample {
 public:
  DecodedPicture(DecodedFrame decoded, SizeU size, std::shared_ptr<PictureConverter> converter)
      : frame(std::move(decoded.frame)), size(size), converter(std::move(converter)) {
    // A frame stamped before zero, say at -20 ms, is presented at 0 with its duration unchanged.
    time = std::max(decoded.time, TimeSpan{});
    duration = decoded.duration;
  }

  SizeU Size() const override { return size; }

  // The first call converts under the lock and later ones share that buffer. It is stored only
  // once complete, so a conversion that throws leaves the next call to try again.
  std::shared_ptr<const PixelBuffer> Pixels() const override {
    const std::lock_guard guard(mutex);
    if (!pixels) {
      auto converted = std::make_shared<PixelBuffer>(size);
      ConvertInto(*converted);
      pixels = std::move(converted);
    }
    return pixels;
  }

  void ConvertInto(PixelBuffer& target) const override { converter->Convert(*frame, target); }

 private:
  const FrameHandle frame;
  const SizeU size;
  const std::shared_ptr<PictureConverter> converter;
  mutable std::mutex mutex;
  mutable std::shared_ptr<const PixelBuffer> pixels;
};

// The stream's display matrix as WICBitmapTransformOptions, to the nearest quarter turn.
unsigned OrientationOf(const AVStream& stream) {
  std::array<std::int32_t, 9> matrix;
  std::size_t size = 0;
  const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!data || size < sizeof matrix) return WICBitmapTransformRotate0;
  std::memcpy(matrix.data(), data, sizeof matrix);

  const double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
  // A negative determinant means the matrix mirrors; negating the first row then takes the flip
  // out before the angle is measured.
  const bool isMirrored = a * d < b * c;
  const double angle = isMirrored ? std::atan2(-b, -a) : std::atan2(b, a);
  // Adding 4 keeps the remainder non-negative: a = 0, b = -65536 gives -1, then 3, which is
  // Rotate270.
  const auto quarters = static_cast<unsigned>(std::lround(angle * 2 / std::numbers::pi) + 4) % 4;
  return isMirrored ? quarters | WICBitmapTransformFlipHorizontal : quarters;
}

MFRatio ToRatio(AVRational ratio, MFRatio whenUnknown) {
  if (ratio.num <= 0 || ratio.den <= 0) return whenUnknown;
  return {static_cast<std::uint32_t>(ratio.num), static_cast<std::uint32_t>(ratio.den)};
}

}  // namespace

VideoTrackReader::VideoTrackReader(std::unique_ptr<Demuxer> demuxer)
    : decoder(std::move(demuxer), AVMEDIA_TYPE_VIDEO) {
  const AVStream& stream = decoder.Stream();
  const AVCodecParameters& stored = *stream.codecpar;
  if (stored.width <= 0 || stored.height <= 0) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The size of the file's video cannot be told");
  }
  const unsigned orientation = OrientationOf(stream);
  AVRational aspect =
      stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio : stored.sample_aspect_ratio;
  // The bit is set for 90 and 270 degrees alike, where pixels of 4:3 become 3:4. An unknown 0/1
  // turns into 1/0, which ToRatio still replaces with 1:1.
  if ((orientation & WICBitmapTransformRotate90) != 0) aspect = av_inv_q(aspect);

  const SizeU size{static_cast<std::uint32_t>(stored.width),
                   static_cast<std::uint32_t>(stored.height)};
  type = {RotatedSize(size, orientation), ToRatio(decoder.FrameRate(), {}),
          ToRatio(aspect, {1, 1})};
  converter = std::make_shared<PictureConverter>(orientation);
}

std::shared_ptr<const VideoSample> VideoTrackReader::Read() {
  auto decoded = decoder.Read();
  if (!decoded) return nullptr;
  return std::make_shared<DecodedPicture>(std::move(*decoded), type.frameSize, converter);
}

}  // namespace VemraDX::platform::detail
