/*
 * Collects clips and makes one movie of them in the order they were added. Each export works on
 * its own copy of the list: it first measures every clip to describe the movie, creates the writer
 * and the renderer from that description, then writes clip after clip and finalizes the writer.
 */
#include "vemra/export/DXMovieMaker.h"

#include <cmath>
#include <limits>

#include "vemra/export/MovieClips.h"

namespace VemraDX {
namespace {

using Items = std::vector<std::shared_ptr<IDXMovieItem>>;

std::unique_ptr<MediaWriter> CreateMediaWriter(const std::shared_ptr<IRandomAccessStream>& target,
                                               const MovieDesc& desc) {
  std::unique_ptr<MediaWriter> writer;
  ThrowIfFailed(MediaWriter::Create(target, desc, writer), "Cannot create the movie");
  return writer;
}

void MakeMovie(const Items& items, const std::shared_ptr<IRandomAccessStream>& target,
               const MovieProgressReporter& reporter, const CancellationToken& token) {
  const MovieDesc desc = BuildMovieDesc(items);
  const std::unique_ptr<MediaWriter> writer = CreateMediaWriter(target, desc);
  const auto renderer = DXImageRenderer::CreateInstance(desc.width, desc.height);
  // The last check before writing begins; from the loop on, cancelling also finalizes the movie.
  token.ThrowIfCanceled();
  ThrowIfFailed(ToHResult([&] { writer->SinkWriter().BeginWriting(); }), "Cannot begin the movie");
  const MovieContext movie{*writer, *renderer, reporter, token};
  try {
    for (const auto& item : items) {
      WriteClip(item, movie);
      // Checked after the last clip too, so a late cancellation does not end as success.
      token.ThrowIfCanceled();
    }
  } catch (...) {
    // What was written stays playable; the failure is what the host learns of.
    Handled(writer->Finalize());
    throw;
  }
  // Outside the try block, so that a failure here does not finalize a second time.
  ThrowIfFailed(writer->Finalize(), "Cannot finish the movie");
}

}  // namespace

std::shared_ptr<DXMovieMaker> DXMovieMaker::CreateInstance() {
  return std::make_shared<DXMovieMaker>(Key{});
}

DXMovieMaker::DXMovieMaker(Key) {}

void DXMovieMaker::Add(std::shared_ptr<IDXMovieItem> item) {
  NotNull(item, "movie clip");
  const std::lock_guard guard(mutex);
  items.push_back(std::move(item));
}

std::shared_ptr<DXMovieMaker::Action> DXMovieMaker::MakeMovieAsync(
    std::shared_ptr<IRandomAccessStream> target) {
  NotNull(target, "movie stream");
  Items clips;
  {
    const std::lock_guard guard(mutex);
    // Clips added from now on do not join this export. The items themselves are shared, not
    // copied.
    clips = items;
  }
  return RunAsyncWithProgress<DXMovieProgress>(
      [self = Share(this), clips = std::move(clips), target = std::move(target)](
          const MovieProgressReporter& reporter, const CancellationToken& token) {
        MakeMovie(clips, target, reporter, token);
      });
}

// Rounds to the nearest frame, but gives at least one: 2 s at a frame duration of 333,333 make 60
// frames, and 0 s makes 1.
std::int64_t FrameCount(std::int64_t frameDuration, double seconds) {
  const double n = seconds * 10'000'000 / static_cast<double>(frameDuration) + 0.5;
  const double limit =
      static_cast<double>(std::numeric_limits<std::int64_t>::max() / frameDuration);
  // The limit keeps the count times the frame duration within 64 bits. NaN compares false with it,
  // hence the separate test.
  if (!std::isfinite(n) || n >= limit) {
    throw Exception(E_INVALIDARG, "A clip's length cannot be counted in frames");
  }
  return std::max<std::int64_t>(static_cast<std::int64_t>(n), 1);
}

MovieDesc BuildMovieDesc(const Items& items) {
  MovieDesc desc;
  for (const auto& item : items) {
    // Lengths are summed in whole frames, so the total matches the frames counted and not the raw
    // seconds.
    const std::int64_t length = ClipFrames(*item, desc.frameDuration) * desc.frameDuration;
    if (__builtin_add_overflow(desc.totalDuration, length, &desc.totalDuration)) {
      throw Exception(E_INVALIDARG, "The movie is too long");
    }
    if (item->HasAudioTrack()) desc.hasAudio = true;
    // One clip is enough to give the whole movie sound. An unmuted video counts here whether or
    // not it has a sound stream.
    if (item->HasVideo() && !Query<IDXMovieVideoItem>(item, "The clip has no video")->IsMuted()) {
      desc.hasAudio = true;
    }
  }
  return desc;
}

}  // namespace VemraDX
