#pragma once

#include <cstdint>
#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/media/IMFSample.h"

namespace VemraDX {

/// One decoded picture of a video, made by VideoStreamReader. It may outlive that. Any thread.
class VideoFrame final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.VideoFrame";

  using Stream = std::shared_ptr<IRandomAccessStream>;

  /// For VideoStreamReader.
  static std::shared_ptr<VideoFrame> CreateInstance(std::shared_ptr<const VideoSample> sample);

  VideoFrame(Key, std::shared_ptr<const VideoSample> sample);

  /// These write an image file at the stream's position, and leave the position behind it.
  /// DXImageContainerFormats has the formats. Scaling stretches to exactly the given size.
  void SaveImage(const Guid& containerFormat, const Stream& stream) const;
  void SaveScaledImage(std::uint32_t width, std::uint32_t height, const Guid& containerFormat,
                       const Stream& stream) const;
  std::shared_ptr<IAsyncAction> SaveImageAsync(const Guid& containerFormat, Stream stream);
  std::shared_ptr<IAsyncAction> SaveScaledImageAsync(std::uint32_t width, std::uint32_t height,
                                                     const Guid& containerFormat, Stream stream);

  std::uint32_t Width() const { return sample->Size().width; }
  std::uint32_t Height() const { return sample->Size().height; }
  TimeSpan Timestamp() const { return sample->time; }
  double TimestampSeconds() const;

  /// Internal: the decoded picture.
  const VideoSample& Sample() const { return *sample; }

 private:
  const std::shared_ptr<const VideoSample> sample;
};

}  // namespace VemraDX
