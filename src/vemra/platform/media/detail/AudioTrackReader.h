#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vemra/platform/media/detail/PcmConverter.h"
#include "vemra/platform/media/detail/StreamDecoder.h"

namespace VemraDX::platform::detail {

/// The audio half of a source reader. One thread at a time.
///
/// Sound comes in runs without gaps. Only the start of a run is taken from the file's timestamps,
/// which are coarse; within it, time is counted in PCM frames. A decoded frame is converted only as
/// far as a read needs, so that the cost of a read does not grow with the frames of the file.
class AudioTrackReader {
 public:
  /// Raises MF_E_INVALIDMEDIATYPE for sound that cannot be converted.
  AudioTrackReader(std::unique_ptr<Demuxer> demuxer, std::optional<PcmFormat> format);

  const PcmFormat& Type() const { return converter.Format(); }
  void Seek(TimeSpan position);
  std::optional<AudioSample> Read();

 private:
  bool ExtendRun();
  bool BeginRun();
  void Continue(DecodedFrame decoded, int from);
  void ConvertPiece();
  void DropBeforePosition();
  AudioSample Take(std::int64_t frames);
  std::vector<std::uint8_t>::iterator AfterFrames(std::int64_t frames);
  std::int64_t BufferedFrames() const;
  AVRational FrameUnit() const { return {1, static_cast<int>(Type().samplesPerSecond)}; }

  StreamDecoder decoder;
  PcmConverter converter;

  /// Of the last seek. The frame numbers below count from it.
  TimeSpan position{};
  /// Converted sound of the current run that has not been handed out, and its first frame.
  std::vector<std::uint8_t> buffered;
  std::int64_t bufferedFrom = 0;
  std::int64_t deliveredUpTo = 0;
  /// Where the decoded part of the current run ends; nothing once the run is over.
  std::optional<std::chrono::duration<double>> runEnd;
  /// The decoded frame of the run that is being converted, and its samples converted so far.
  std::optional<DecodedFrame> converting;
  int convertedSamples = 0;
  /// The first frame after a gap.
  std::optional<DecodedFrame> nextRun;
};

}  // namespace VemraDX::platform::detail
