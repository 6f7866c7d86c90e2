#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vemra/platform/media/detail/StreamClock.h"
#include "vemra/platform/media/detail/StreamIO.h"

namespace VemraDX::platform::detail {

/// One pass through the packets of a media file. One thread at a time.
/// Once the byte stream has failed, every read and seek raises that failure.
class Demuxer {
 public:
  /// Raises MF_E_UNSUPPORTED_BYTESTREAM_TYPE unless the bytes hold video or sound themselves.
  explicit Demuxer(std::shared_ptr<IMFByteStream> bytes);

  /// Another pass through the same file, from its beginning.
  std::unique_ptr<Demuxer> Reopen() const { return std::make_unique<Demuxer>(bytes); }

  bool IsFormat(std::string_view name) const { return format->iformat->name == name; }

  /// The largest picture, in pixels, that the file's bytes can back.
  std::uint64_t PictureLimit() const;

  /// The first stream of a type, or null.
  AVStream* Find(AVMediaType type) const;
  /// The same, raising MF_E_INVALIDSTREAMNUMBER when there is none.
  AVStream& Stream(AVMediaType type) const;

  StreamClock ClockOf(const AVStream& stream) const;

  /// The duration that the file states, when that can be trusted.
  std::optional<TimeSpan> StatedDuration() const;
  /// Finds the duration by reading to the end.
  TimeSpan MeasureDuration();

  /// The next packet of `stream`; the data of the others is passed over. False at the end.
  bool Read(const AVStream& stream, AVPacket& packet);

  /// Asks for a key frame at or before the timestamp. Many formats only get near to one.
  bool Seek(const AVStream& stream, std::int64_t timestamp);

 private:
  void Open();
  void FindStreamInfo();
  void FindStreams();
  bool ReadAny(AVPacket& packet);
  void DiscardAllBut(const AVStream& stream);

  const std::shared_ptr<IMFByteStream> bytes;
  StreamIO io;
  Handle<AVFormatContext, avformat_close_input> format;
  /// The first video stream and the first audio stream, as far as there are any.
  std::vector<AVStream*> streams;
  /// Where the earlier of them starts, by the file's own clock.
  TimeSpan origin{};
};

}  // namespace VemraDX::platform::detail
