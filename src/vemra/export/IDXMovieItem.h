#pragma once

#include <memory>
#include <vector>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"
#include "vemra/export/DXMovieProgress.h"
#include "vemra/platform/base/StorageFile.h"

// What a host implements to describe the clips of a movie. The export calls these on its own pool
// threads, never on the UI thread, and passes on whatever they raise.
namespace VemraDX {

template <class T>
using DXHostOperation = IAsyncOperationWithProgress<T, DXProgress>;

using DXLayerList = std::vector<std::shared_ptr<IDXLayer>>;

/// One clip. Times are seconds on the clip's source time line; its length is EndTime - StartTime,
/// at least one frame.
class IDXMovieItem {
 public:
  virtual ~IDXMovieItem() = default;

  virtual double StartTime() = 0;
  virtual double EndTime() = 0;
  /// True when the object is also an IDXMovieAudioItem.
  virtual bool HasAudioTrack() = 0;
  /// True when the object is also an IDXMovieVideoItem.
  virtual bool HasVideo() = 0;
  /// The layers to draw over the clip, built on `transit`, for a target of `size` pixels. They are
  /// given the movie's time, not the clip's.
  virtual std::shared_ptr<DXHostOperation<DXLayerList>> GetLayersAsync(
      std::shared_ptr<DXResourceTransit> transit, Size size) = 0;
};

/// A clip that shows a video file, from StartTime in it.
class IDXMovieVideoItem {
 public:
  virtual ~IDXMovieVideoItem() = default;

  /// The linear gain of the video's own sound.
  virtual double Volume() = 0;
  virtual bool IsMuted() = 0;
  virtual std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> GetVideoFileAsync() = 0;
};

/// A clip with a separate sound file, which begins at AudioStartTime on the clip's time line.
class IDXMovieAudioItem {
 public:
  virtual ~IDXMovieAudioItem() = default;

  virtual double AudioStartTime() = 0;
  virtual std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> GetAudioFileAsync() = 0;
};

}  // namespace VemraDX
