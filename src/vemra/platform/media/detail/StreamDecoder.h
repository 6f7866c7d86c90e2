#pragma once

#include <memory>
#include <optional>

#include "vemra/platform/media/IMFSample.h"
#include "vemra/platform/media/detail/Demuxer.h"
#include "vemra/platform/media/detail/PictureGauge.h"

namespace VemraDX::platform::detail {

struct DecodedFrame : IMFSample {
  FrameHandle frame;
};

/// Decodes one stream of a file, with a demuxer to itself. One thread at a time.
/// After a failure, reads raise it again until a seek succeeds.
class StreamDecoder {
 public:
  /// Takes a demuxer that has not been read from.
  StreamDecoder(std::unique_ptr<Demuxer> demuxer, AVMediaType type);

  /// Valid until the next seek.
  const AVStream& Stream() const { return demuxer->Stream(type); }
  /// Of video, in frames per second; not positive when unknown.
  AVRational FrameRate() const;

  /// The next frame in presentation order, or nothing at the end.
  std::optional<DecodedFrame> Read();

  /// Goes on from a key frame at or before `time`, or else from the beginning.
  void Seek(TimeSpan time);

 private:
  void OpenCodec();
  void BoundPictures(AVCodecContext& context);
  bool FirstPictureIsWhole();
  void Reopen();
  void ForgetFrames();
  bool SeekBackFrom(TimeSpan time);
  bool SkipToKeyPacket(TimeSpan& landing);
  std::optional<DecodedFrame> Decode();
  void Send(const AVPacket* data);
  void CheckDecoding(int result) const;
  std::optional<DecodedFrame> Stamp(FrameHandle frame);
  std::int64_t TimestampLag() const;
  TimeSpan DurationOf(const AVFrame& frame) const;

  std::unique_ptr<Demuxer> demuxer;
  const AVMediaType type;
  const StreamClock clock;
  const PacketHandle packet = NewPacket();
  CodecHandle codec;
  /// Of video that has not shown a whole picture when the decoder opened.
  std::shared_ptr<PictureGauge> gauge;

  /// Of video: the first picture came out whole, which frame threads would not tell.
  bool isProven = false;
  /// The most that one picture of the stream may take.
  std::uint64_t pictureBytes = 0;
  /// Nothing has been taken from the demuxer yet.
  bool isAtBeginning = true;
  /// The whole stream was read, and not one frame came of it.
  bool isBarren = false;
  /// The frame that showed where a seek had landed.
  std::optional<DecodedFrame> pending;
  /// For a frame without a timestamp. Unknown right after a seek.
  std::optional<TimeSpan> nextTime;
  /// Frames before the key frame of a seek may refer to pictures that were not decoded.
  std::int64_t keyTimestamp = AV_NOPTS_VALUE;
  std::optional<Exception> failure;
};

}  // namespace VemraDX::platform::detail
