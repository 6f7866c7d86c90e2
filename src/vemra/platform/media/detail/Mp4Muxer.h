#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vemra/platform/media/detail/StreamIO.h"

namespace VemraDX::platform::detail {

/// The MP4 container over a host's stream. Streams are added before the header; packets then come
/// from any thread, and are interleaved by their times.
class Mp4Muxer {
 public:
  explicit Mp4Muxer(std::shared_ptr<IMFByteStream> bytes);
  Mp4Muxer(const Mp4Muxer&) = delete;
  Mp4Muxer& operator=(const Mp4Muxer&) = delete;

  /// Takes the codec's parameters and time base, which its packets are in. Gives the stream's
  /// index.
  int AddStream(const AVCodecContext& codec);

  void WriteHeader();
  /// Any thread. Raises the byte stream's failure.
  void Write(AVPacket& packet);
  /// Writes what is still held back and the index. Raises the byte stream's failure.
  void WriteTrailer();

 private:
  static void Free(AVFormatContext* format);

  std::mutex mutex;
  StreamIO io;
  Handle<AVFormatContext, &Mp4Muxer::Free> format;
  std::vector<AVRational> codecTimeBases;
};

}  // namespace VemraDX::platform::detail
