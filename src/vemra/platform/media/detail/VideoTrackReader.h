#pragma once

#include <memory>

#include "vemra/platform/media/MediaTypes.h"
#include "vemra/platform/media/detail/PictureConverter.h"
#include "vemra/platform/media/detail/StreamDecoder.h"

namespace VemraDX::platform::detail {

/// The video half of a source reader. One thread at a time.
class VideoTrackReader {
 public:
  explicit VideoTrackReader(std::unique_ptr<Demuxer> demuxer);

  const VideoMediaType& Type() const { return type; }
  void Seek(TimeSpan position) { decoder.Seek(position); }
  std::shared_ptr<const VideoSample> Read();

 private:
  StreamDecoder decoder;
  VideoMediaType type;
  std::shared_ptr<PictureConverter> converter;
};

}  // namespace VemraDX::platform::detail
