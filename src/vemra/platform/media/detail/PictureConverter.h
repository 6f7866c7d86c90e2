#pragma once

#include <mutex>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Turns the decoded pictures of one stream into upright, opaque BGRA. Any number of threads.
class PictureConverter {
 public:
  /// `orientation` is the WICBitmapTransformOptions that make a picture upright.
  explicit PictureConverter(unsigned orientation) : orientation(orientation) {}

  /// Stretches the picture to fill `target`.
  void Convert(const AVFrame& picture, PixelBuffer& target);

 private:
  struct Job {
    SizeU from;
    SizeU to;
    int pixelFormat = AV_PIX_FMT_NONE;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    bool operator==(const Job&) const = default;
  };

  static ScalerHandle NewScaler(const Job& job);
  ScalerHandle TakeScaler(const Job& job);
  void Scale(const AVFrame& picture, AVFrame& result);
  void ConvertAsStored(const AVFrame& picture, PixelBuffer& target);

  const unsigned orientation;

  // The scaler that was used last, unless it is in use: setting one up takes as long as a picture.
  std::mutex mutex;
  Job idleJob;
  ScalerHandle idleScaler;
};

}  // namespace VemraDX::platform::detail
