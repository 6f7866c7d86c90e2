/*
 * Scales decoded pictures to the target's size with libswscale and makes them opaque BGRA. Convert
 * goes through ConvertAsStored and Scale, then turns the result upright if the stream needs it.
 * The one state that calls share is an idle scaler, which a call takes out under the mutex and
 * puts back afterwards, so the scaling itself runs unlocked.
 */
#include "vemra/platform/media/detail/PictureConverter.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "vemra/platform/base/ThreadPool.h"
#include "vemra/platform/imaging/detail/PixelOperations.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform::detail {
namespace {

constexpr const char* CannotConvert = "Cannot convert the video's picture";

// The scaler's vector code works on so many pixels at once. Where a row is not a multiple of that
// and has no padding, it spills into the next row or leaves the last columns out.
constexpr std::uint32_t PixelsPerVector = 16;

constexpr std::uint64_t PixelsPerThread = 500'000;
constexpr std::uint64_t MaxThreads = 4;

SizeU SizeOf(const AVFrame& frame) {
  return {static_cast<std::uint32_t>(frame.width), static_cast<std::uint32_t>(frame.height)};
}

// A frame for the scaler to fill: the pixels of `target` where they suit it, or else its own.
FrameHandle FrameFor(PixelBuffer& target) {
  FrameHandle frame = NewFrame();
  frame->format = AV_PIX_FMT_BGRA;
  frame->width = static_cast<int>(target.Width());
  frame->height = static_cast<int>(target.Height());
  // A row of 1916 pixels takes 7664 bytes; the frame's own buffer pads it to 7680, a multiple of
  // 64, and ConvertAsStored copies the pixels back.
  if (target.Width() % PixelsPerVector != 0) {
    Check(av_frame_get_buffer(frame.get(), PixelsPerVector * 4), CannotConvert);
    return frame;
  }
  frame->data[0] = target.Row(0);
  frame->linesize[0] = static_cast<int>(target.Stride());
  const auto leaveToOwner = [](void*, std::uint8_t*) {};
  // With a buffer set, the scaler fills these pixels instead of allocating others. Releasing it
  // frees nothing, so `target` must outlive the frame.
  frame->buf[0] =
      Allocated(av_buffer_create(target.Row(0), target.Bytes().size(), leaveToOwner, nullptr, 0));
  return frame;
}

bool HasAlpha(const AVFrame& picture) {
  const auto* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  return (format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

}  // namespace

void PictureConverter::Convert(const AVFrame& picture, PixelBuffer& target) {
  if (target.BytesPerPixel() != 4) throw Exception(E_INVALIDARG, "Video needs 32-bit pixels");
  if (orientation == 0) return ConvertAsStored(picture, target);
  // The scaler works in the stored orientation: for an upright target of 1080 x 1920 that needs a
  // quarter turn, it fills 1920 x 1080.
  PixelBuffer stored(RotatedSize(target.Size(), orientation));
  ConvertAsStored(picture, stored);
  FlipAndRotateInto(stored, orientation, target);
}

void PictureConverter::ConvertAsStored(const AVFrame& picture, PixelBuffer& target) {
  const FrameHandle result = FrameFor(target);
  Scale(picture, *result);
  // Differing pointers mean that FrameFor gave the frame a buffer of its own.
  if (result->data[0] != target.Row(0)) {
    const auto rowBytes = static_cast<int>(target.Stride());
    av_image_copy_plane(target.Row(0), rowBytes, result->data[0], result->linesize[0], rowBytes,
                        result->height);
  }
  // The scaler carries the picture's transparency over, so each pixel's fourth byte is set to 255.
  // The colours stay as they are, not blended with anything.
  if (HasAlpha(picture)) {
    const auto bytes = target.Bytes();
    for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4) bytes[alpha] = 255;
  }
}

void PictureConverter::Scale(const AVFrame& picture, AVFrame& result) {
  const Job job{SizeOf(picture), SizeOf(result), picture.format, picture.colorspace,
                picture.color_range};
  ScalerHandle scaler = TakeScaler(job);
  Check(sws_scale_frame(scaler.get(), &result, &picture), CannotConvert);
  const std::lock_guard guard(mutex);
  idleJob = job;
  // The scaler that was idle until now ends up in the local handle, which is destroyed after the
  // guard and so freed outside the lock. If scaling throws, the scaler used is dropped rather than
  // kept.
  idleScaler.swap(scaler);
}

ScalerHandle PictureConverter::TakeScaler(const Job& job) {
  {
    const std::lock_guard guard(mutex);
    // Moving it out leaves `idleScaler` empty, so a second thread with the same job makes its own.
    if (idleScaler && idleJob == job) return std::move(idleScaler);
  }
  return NewScaler(job);
}

ScalerHandle PictureConverter::NewScaler(const Job& job) {
  // 1280 x 720 gives 921,600 / 500,000 + 1 = 2 threads; 1920 x 1080 would give 5 and is held to 4,
  // or to the processor count if that is lower.
  const std::uint64_t threads =
      std::min({std::uint64_t{job.from.width} * job.from.height / PixelsPerThread + 1, MaxThreads,
                std::uint64_t{ProcessorCount()}});
  const int isFullRange = job.range == AVCOL_RANGE_JPEG;
  const std::pair<const char*, std::int64_t> options[] = {
      {"srcw", job.from.width},        {"srch", job.from.height},  {"src_format", job.pixelFormat},
      {"src_range", isFullRange},      {"dstw", job.to.width},     {"dsth", job.to.height},
      {"dst_format", AV_PIX_FMT_BGRA}, {"sws_flags", SWS_BICUBIC}, {"threads", threads}};
  ScalerHandle scaler(Allocated(sws_alloc_context()));
  for (const auto& [name, value] : options) {
    Check(av_opt_set_int(scaler.get(), name, value, 0), CannotConvert, MF_E_INVALIDMEDIATYPE);
  }
  Check(sws_init_context(scaler.get(), nullptr, nullptr), CannotConvert, MF_E_INVALIDMEDIATYPE);

  // Some pixel formats imply the full range, which the scaler has worked out by now.
  std::int64_t range = isFullRange;
  // Without reading it back, the call below would reset such a format to the limited range.
  av_opt_get_int(scaler.get(), "src_range", 0, &range);
  constexpr int Unchanged = 1 << 16;
  const int* matrix = sws_getCoefficients(job.matrix);  // BT.601 when the file names none.
  // The 1 after the second matrix asks for full-range output, so black and white reach 0 and 255.
  sws_setColorspaceDetails(scaler.get(), matrix, static_cast<int>(range), matrix, 1, 0, Unchanged,
                           Unchanged);
  return scaler;
}

}  // namespace VemraDX::platform::detail
