/*
 * Turns one decoded video sample into an image file. Both saves convert the sample into a new
 * bitmap and encode that into the stream, the scaled one with a scaler in between. The
 * asynchronous versions run these same methods as tasks.
 */
#include "vemra/playback/VideoFrame.h"

#include "vemra/core/ImagePipeline.h"
#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

// Without alpha, so that no container stores a channel that says nothing.
std::shared_ptr<IWICBitmap> BitmapOf(const VideoSample& sample) {
  // Each call allocates and fills a full-size buffer, so saving a frame twice converts it twice.
  auto pixels = std::make_shared<PixelBuffer>(sample.Size(), PixelFormat::BGR32);
  sample.ConvertInto(*pixels);
  return std::make_shared<IWICBitmap>(std::move(pixels));
}

}  // namespace

std::shared_ptr<VideoFrame> VideoFrame::CreateInstance(std::shared_ptr<const VideoSample> sample) {
  return std::make_shared<VideoFrame>(Key{}, std::move(sample));
}

// The null check stands here because the accessors dereference the sample without one.
VideoFrame::VideoFrame(Key, std::shared_ptr<const VideoSample> sample)
    : sample(NotNull(std::move(sample), "sample")) {}

void VideoFrame::SaveImage(const Guid& containerFormat, const Stream& stream) const {
  EncodeImage(*CreateImagingFactory(), *BitmapOf(*sample), containerFormat, stream);
}

void VideoFrame::SaveScaledImage(std::uint32_t width, std::uint32_t height,
                                 const Guid& containerFormat, const Stream& stream) const {
  const auto factory = CreateImagingFactory();
  // The picture is converted at full size before it is scaled, so a small image needs the
  // full-size buffer too.
  const auto scaled = factory->CreateBitmapScaler(BitmapOf(*sample), {width, height});
  EncodeImage(*factory, *scaled, containerFormat, stream);
}

std::shared_ptr<IAsyncAction> VideoFrame::SaveImageAsync(const Guid& containerFormat,
                                                         Stream stream) {
  // The bound call stores its own copies of the format and the stream pointer, and a shared
  // reference to this frame, so the caller may drop all three before the task runs.
  return RunAsync(
      std::bind_front(&VideoFrame::SaveImage, Share(this), containerFormat, std::move(stream)));
}

std::shared_ptr<IAsyncAction> VideoFrame::SaveScaledImageAsync(std::uint32_t width,
                                                               std::uint32_t height,
                                                               const Guid& containerFormat,
                                                               Stream stream) {
  // The arguments are bound by position, so their order must match the parameters of
  // SaveScaledImage.
  return RunAsync(std::bind_front(&VideoFrame::SaveScaledImage, Share(this), width, height,
                                  containerFormat, std::move(stream)));
}

double VideoFrame::TimestampSeconds() const {
  return TimeSpanToSeconds(Timestamp());
}

}  // namespace VemraDX
