#pragma once

#include <cstdint>
#include <vector>

#include "vemra/platform/media/WaveFormat.h"
#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Resamples and remixes decoded sound, whose format may change on the way, into one PCM format.
///
/// Sound is taken in pieces that make at most a fixed number of frames each, so memory stays the
/// same however far apart the two rates lie. Sound that cannot be converted raises
/// MF_E_INVALIDMEDIATYPE: a rate outside 1 to 768 kHz, or speakers that cannot be remixed.
class PcmConverter {
 public:
  /// The most frames that one call of Convert appends, besides what the resampler held back.
  static constexpr int PieceFrames = 8192;

  /// The format that can be made and played and is nearest to a stream's own. Raises for sound
  /// that cannot be converted.
  static PcmFormat NearestFormat(const AVCodecParameters& stream);

  /// Raises MF_E_INVALIDMEDIATYPE for a format that cannot be made.
  explicit PcmConverter(PcmFormat format);

  const PcmFormat& Format() const { return format; }

  /// Raises unless the sound that a stream states can be converted, so that a file is refused when
  /// it is opened rather than when it is read.
  void Accept(const AVCodecParameters& stream);

  /// Appends the sound of `sound` from its sample `from` on, as far as one piece goes, to `pcm`.
  /// Gives the samples taken: at least one while any are left. A change of rate holds a little
  /// back.
  int Convert(const AVFrame& sound, int from, std::vector<std::uint8_t>& pcm);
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

  static Input InputOf(int sampleFormat, int rate, const AVChannelLayout& layout);
  void Begin(const Input& next, std::vector<std::uint8_t>& pcm);
  ResamplerHandle NewResampler(const Input& from) const;
  int SamplesPerPiece() const;
  void Resample(const std::uint8_t* const* planes, int frames, std::vector<std::uint8_t>& pcm);

  const PcmFormat format;
  Input input;
  ResamplerHandle resampler;
  std::vector<const std::uint8_t*> planes;
};

}  // namespace VemraDX::platform::detail
