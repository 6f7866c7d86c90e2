#pragma once

#include <memory>
#include <optional>

#include "vemra/platform/media/IMFByteStream.h"
#include "vemra/platform/media/IMFSample.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform {

/// Decodes the first video stream and the first audio stream of a media file.
///
/// Select the streams that you want, then read and seek. Every call blocks, and any thread may make
/// it. The two streams move through the file independently: a read of one never waits for a read
/// of the other, and nothing piles up however far apart they are.
///
/// Damaged packets are skipped. A failure of the byte stream is raised with the stream's own code,
/// and again by every read of that media stream until a seek succeeds.
class IMFSourceReader {
 public:
  virtual ~IMFSourceReader() = default;

  /// Cover art does not count as video.
  virtual bool HasVideo() const = 0;
  virtual bool HasAudio() const = 0;

  /// These set a stream up for reading from its start. They raise MF_E_INVALIDSTREAMNUMBER when
  /// there is none, and MF_E_TOPO_CODEC_NOT_FOUND when it cannot be decoded.
  virtual void SelectVideo() = 0;
  /// PCM has 1 to 8 channels of 8, 16 or 32 bits; asking for anything else raises
  /// MF_E_INVALIDMEDIATYPE. Without a format the decoder's own is kept as far as that allows, with
  /// 16 bits in place of floating point and no more than MaxVoiceRate. Sound at a rate outside 1 to
  /// 768 kHz, or whose speakers cannot be remixed, raises MF_E_INVALIDMEDIATYPE.
  virtual void SelectAudio(std::optional<PcmFormat> format = std::nullopt) = 0;

  /// The format of every sample of a stream, also when the file changes its own on the way.
  /// These and the reads raise MF_E_INVALIDSTREAMNUMBER for a stream that is not selected.
  virtual VideoMediaType GetVideoType() const = 0;
  virtual PcmFormat GetAudioType() const = 0;

  /// Until the end of the longest stream; 0 when that cannot be told.
  virtual TimeSpan GetDuration() const = 0;

  /// Video resumes at a key frame at or before the position (the first one when there is none), and
  /// audio exactly at it. Any position is accepted. Past the end, video still resumes at the last
  /// key frame, and audio is at its end. Waits for the reads that are under way.
  virtual void SetCurrentPosition(TimeSpan position) = 0;

  /// The next picture in presentation order. Null at the end, as often as it is asked.
  virtual std::shared_ptr<const VideoSample> ReadVideoSample() = 0;
  /// About 100 ms of sound; less before a gap or the end. Empty at the end, as often as asked.
  virtual std::optional<AudioSample> ReadAudioSample() = 0;
};

/// Opens a reader with no stream selected. Raises MF_E_UNSUPPORTED_BYTESTREAM_TYPE for what is not
/// media. Nothing but `stream` is ever read, whatever files or addresses the content refers to.
std::shared_ptr<IMFSourceReader> MFCreateSourceReaderFromByteStream(
    std::shared_ptr<IMFByteStream> stream);

}  // namespace VemraDX::platform
