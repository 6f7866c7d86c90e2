#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vemra/export/IDXMovieItem.h"
#include "vemra/export/MovieWriters.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Streams.h"

namespace VemraDX {

/// Makes one MP4 movie of 1280 x 720 pixels at 30 frames per second from a list of clips, laid end
/// to end: H.264 Main, and AAC stereo at 44100 Hz when any clip has sound.
///
/// Add the clips in order, then start MakeMovieAsync on a stream; any thread. The export works on a
/// copy of the list taken as it starts, so the maker may run several. The action reports progress,
/// ends with the first failure, or cancelled, and finalizes the movie also then, once writing has
/// begun. The stream keeps what was written; the export never cuts it short.
class DXMovieMaker final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXMovieMaker";

  using Action = IAsyncActionWithProgress<DXMovieProgress>;

  static std::shared_ptr<DXMovieMaker> CreateInstance();
  explicit DXMovieMaker(Key);

  /// A null item raises invalid-argument.
  void Add(std::shared_ptr<IDXMovieItem> item);

  /// Writes from the stream's position on. A null stream raises invalid-argument.
  std::shared_ptr<Action> MakeMovieAsync(std::shared_ptr<IRandomAccessStream> target);

 private:
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<IDXMovieItem>> items;
};

/// Whole frames in a clip's length, rounded, and at least 1. A length that is not finite, or whose
/// frames cannot be counted in 100 ns units, raises invalid-argument.
std::int64_t FrameCount(std::int64_t frameDuration, double seconds);

/// Describes the movie of these clips.
MovieDesc BuildMovieDesc(const std::vector<std::shared_ptr<IDXMovieItem>>& items);

}  // namespace VemraDX
