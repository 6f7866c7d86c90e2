#pragma once

#include <memory>

#include "vemra/platform/base/Streams.h"
#include "vemra/platform/media/MediaFoundation.h"

namespace VemraDX::platform {

/// The bytes of a media file. It has no position, so readers may share it and come back to it.
using IMFByteStream = IRandomAccessStream;

/// Accepts a host's stream for media objects. Raises for null, and before the media start-up.
inline std::shared_ptr<IMFByteStream> MFCreateMFByteStreamOnStreamEx(
    std::shared_ptr<IRandomAccessStream> stream) {
  RequireMediaFoundation();
  return NotNull(std::move(stream), "media stream");
}

}  // namespace VemraDX::platform
