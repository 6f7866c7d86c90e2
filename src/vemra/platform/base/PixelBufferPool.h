#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vemra/platform/base/PixelBuffer.h"

namespace VemraDX::platform {

/// Pictures whose memory comes back for the next one once the last holder lets go, so that a run
/// of pictures of one size is not allocated and zeroed afresh each time. Any thread.
class PixelBufferPool {
 public:
  /// A picture of that size and format. A new one is zeroed; one that comes back holds what it
  /// held before, so the caller writes every pixel.
  std::shared_ptr<PixelBuffer> Take(SizeU size, PixelFormat format);

 private:
  // Outlives the pool while pictures from it are still out.
  struct Shelf {
    std::mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> pictures;
  };

  const std::shared_ptr<Shelf> shelf = std::make_shared<Shelf>();
};

}  // namespace VemraDX::platform
