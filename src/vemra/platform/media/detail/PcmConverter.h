#pragma once

#include <cstdint>
#include <vector>

#include "vemra/platform/media/WaveFormat.h"
#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Resamples and remixes decoded sound, whose format may change on the way, into one PCM format.
class PcmConverter {
 public:
  /// The format that can be made and is nearest to a stream's own.
  static PcmFormat NearestFormat(const AVCodecParameters& stream);

  /// Raises MF_E_INVALIDMEDIATYPE for a format that cannot be made.
  explicit PcmConverter(PcmFormat format);

  const PcmFormat& Format() const { return format; }

  /// Appends to `pcm`. A change of rate holds a little back.
  void Convert(const AVFrame& sound, std::vector<std::uint8_t>& pcm);
  /// Appends what was held back. What follows is taken to be unrelated sound.
  void Finish(std::vector<std::uint8_t>& pcm);

 private:
  struct Input {
    int sampleFormat = AV_SAMPLE_FMT_NONE;
    int rate = 0;
    int channels = 0;
    std::uint64_t speakers = 0;  ///< 0 when the file does not say.
    bool operator==(const Input&) const = default;
  };

  ResamplerHandle NewResampler() const;
  void Resample(const std::uint8_t* const* planes, int frames, std::vector<std::uint8_t>& pcm);

  const PcmFormat format;
  Input input;
  ResamplerHandle resampler;
};

}  // namespace VemraDX::platform::detail
