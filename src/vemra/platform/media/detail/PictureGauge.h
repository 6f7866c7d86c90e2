#pragma once

#include <atomic>
#include <memory>

#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Keeps what a video decoder holds of pictures within what the data it was given can back, until
/// a picture has come out whole. A decoder fills what a stream lacks with guesses, and keeps as
/// many of those as it would keep real pictures, at the size that the stream claims: a file of a
/// few thousand bytes made it hold hundreds of megabytes of pictures that were never in it.
///
/// Attach it before the codec opens; the decoder then runs on one thread. Pictures beyond the
/// budget are refused, which the decoder reports as out of memory.
class PictureGauge {
 public:
  static std::shared_ptr<PictureGauge> Attach(AVCodecContext& context);

  /// The data that the decoder was given since it last held nothing.
  void Sent(const AVPacket& packet) { sentBytes += static_cast<std::uint64_t>(packet.size); }
  /// After a flush.
  void Emptied() { sentBytes = 0; }
  /// A picture came out whole: the file holds its pictures, and none is refused any more.
  void Prove() { isProven = true; }
  bool HasRefused() const { return hasRefused; }

 private:
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  static void Release(void* opaque, std::uint8_t* data);
  bool Admits(std::uint64_t bytes) const;

  std::weak_ptr<PictureGauge> self;
  std::atomic<std::uint64_t> heldBytes{0};
  std::atomic<std::uint64_t> sentBytes{0};
  std::atomic<bool> isProven{false};
  std::atomic<bool> hasRefused{false};
};

}  // namespace VemraDX::platform::detail
