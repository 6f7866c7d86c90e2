#include "vemra/platform/media/detail/PictureGauge.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "vemra/platform/media/detail/PictureBudget.h"

namespace VemraDX::platform::detail {
namespace {

// Keeps the decoder's own reference to a picture, and gives its bytes back to the gauge when the
// last user of the picture lets go.
struct Hold {
  AVBufferRef* buffer;
  std::shared_ptr<PictureGauge> gauge;
  std::uint64_t bytes;
};

}  // namespace

std::shared_ptr<PictureGauge> PictureGauge::Attach(AVCodecContext& context) {
  auto gauge = std::make_shared<PictureGauge>();
  gauge->self = gauge;
  context.opaque = gauge.get();
  context.get_buffer2 = GetBuffer;
  context.thread_count = 1;
  return gauge;
}

bool PictureGauge::Admits(std::uint64_t bytes) const {
  return isProven || heldBytes + bytes <= UnprovenPicturesBytes(sentBytes);
}

int PictureGauge::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  auto& gauge = *static_cast<PictureGauge*>(context->opaque);
  // A decoder keeps tables of motion beside each picture, which it allocates elsewhere; they take
  // about as much again.
  const int size = av_image_get_buffer_size(static_cast<AVPixelFormat>(frame->format), frame->width,
                                            frame->height, 1);
  const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(std::max(size, 0));
  if (!gauge.Admits(bytes)) {
    gauge.hasRefused = true;
    return AVERROR(ENOMEM);
  }
  if (const int result = avcodec_default_get_buffer2(context, frame, flags); result < 0) {
    return result;
  }
  auto hold = std::make_unique<Hold>(Hold{frame->buf[0], gauge.self.lock(), bytes});
  AVBufferRef* counted =
      av_buffer_create(hold->buffer->data, hold->buffer->size, Release, hold.get(), 0);
  if (!counted) {
    av_frame_unref(frame);
    return AVERROR(ENOMEM);
  }
  frame->buf[0] = counted;
  gauge.heldBytes += bytes;
  static_cast<void>(hold.release());  // Freed with `counted`.
  return 0;
}

void PictureGauge::Release(void* opaque, std::uint8_t*) {
  const std::unique_ptr<Hold> hold(static_cast<Hold*>(opaque));
  av_buffer_unref(&hold->buffer);
  hold->gauge->heldBytes -= hold->bytes;
}

}  // namespace VemraDX::platform::detail
