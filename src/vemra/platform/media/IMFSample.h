#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

/// A stretch of one stream, on a time line that starts at 0 with the file.
struct IMFSample {
  TimeSpan time{};
  TimeSpan duration{};
};

struct AudioSample : IMFSample {
  /// Whole frames in the stream's format, and at least one.
  std::vector<std::uint8_t> pcm;
  /// It begins later than the sample before it ended, or than the position that was sought.
  bool discontinuity = false;
};

/// A decoded picture. It is turned into BGRA only when its pixels are asked for, so one that is
/// skipped costs no conversion. It may outlive its reader, and any thread may use it.
///
/// Its duration is an estimate: the picture holds until the time of the next one.
class VideoSample : public IMFSample {
 public:
  virtual ~VideoSample() = default;

  /// The frame size of the stream's media type.
  virtual SizeU Size() const = 0;

  /// The upright picture as opaque PBGRA32. The first call converts, and later ones share that.
  virtual std::shared_ptr<const PixelBuffer> Pixels() const = 0;

  /// Converts the upright picture straight into `target`, which has 32-bit pixels, stretched to
  /// fill it. Nothing is kept.
  virtual void ConvertInto(PixelBuffer& target) const = 0;
};

}  // namespace VemraDX::platform
