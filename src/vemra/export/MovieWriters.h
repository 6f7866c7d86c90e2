#pragma once

#include <cstdint>

#include "vemra/export/ClipCancelFlag.h"
#include "vemra/export/DXMovieProgress.h"
#include "vemra/platform/imaging/IWICBitmapSource.h"

namespace VemraDX {

/// What a movie is written as. Times are in 100 ns units; sound is counted in frames, one sample
/// for each channel.
struct MovieDesc {
  std::int64_t totalDuration = 0;  ///< Only the total of the progress reports.
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  std::int32_t frameRateIndex = 3;  ///< A row of FrameRates; kept in step with frameDuration.
  std::int32_t h264Profile = 77;    ///< Main.
  std::int64_t frameDuration = 333333;
  bool hasAudio = false;
  std::uint16_t channels = 2;
  std::uint16_t bitsPerSample = 16;
  std::uint32_t sampleRate = 44100;  ///< Never 0.
  std::int32_t aacBitrateIndex = 3;  ///< A row of AacBytesPerSecond.

  std::uint32_t BytesPerFrame() const { return channels * bitsPerSample / 8u; }
};

class IMovieDescKnown {
 public:
  virtual ~IMovieDescKnown() = default;
  /// Valid while the writer lives.
  virtual const MovieDesc* GetDesc() const = 0;
};

/// The video side of a movie. One thread at a time; its time only grows.
class IVideoWriter : public IMovieDescKnown {
 public:
  /// The time of the next frame.
  virtual std::int64_t VideoTime() const = 0;
  [[nodiscard]] virtual HRESULT WriteFrame(const IWICBitmap& frame,
                                           const MovieProgressReporter& reporter) = 0;
};

/// The sound side of a movie: interleaved PCM in the description's format. One thread at a time.
/// Writes of no frames give S_FALSE. The flag is looked at only where a write can take long.
class IAudioWriter : public IMovieDescKnown {
 public:
  /// The time of the next frame of sound.
  virtual std::int64_t AudioTime() const = 0;
  [[nodiscard]] virtual HRESULT WriteAudio(const std::uint8_t* pcm, std::int32_t frames,
                                           const MovieProgressReporter& reporter,
                                           const ClipCancelFlag* cancelFlag) = 0;
  [[nodiscard]] virtual HRESULT WriteSilence(std::int64_t frames,
                                             const MovieProgressReporter& reporter,
                                             const ClipCancelFlag* cancelFlag) = 0;
};

}  // namespace VemraDX
