/*
 * Writes one clip into the movie: asks the host for its files and layers, opens and seeks the
 * readers, then runs the picture work, paired with sound work when there is any. WriteClip settles
 * the length in whole frames first, and both sides are given that same length. Times are converted
 * to 100 ns units, and sums that overflow are refused before any of the clip is written. The
 * renderer is shared between clips, so its layers are cleared whether the clip succeeds or fails.
 */
#include "vemra/export/MovieClips.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/export/ClipAudio.h"
#include "vemra/export/DXMovieMaker.h"
#include "vemra/export/MovieFrames.h"
#include "vemra/export/TaskPair.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {
namespace {

using File = std::shared_ptr<IStorageFile>;
using Stream = std::shared_ptr<IRandomAccessStream>;

// Passes the host's reports on as kind 0, under an id of this operation's own, and waits for its
// result until the export is cancelled.
template <class T>
T AwaitHost(const std::shared_ptr<DXHostOperation<T>>& operation, const MovieContext& movie) {
  NotNull(operation, "clip's operation");
  // The id is made once, as the callback is built, so the reports of one operation carry the same
  // id. The callback holds its own copies of the reporter and the id, not references to `movie`.
  operation->Progress([reporter = movie.reporter, id = NewGuid()](const DXProgress& progress) {
    if (reporter) reporter({id, 0, progress});
  });
  return operation->Get(movie.token);
}

Stream OpenForReading(const File& file, const MovieContext& movie) {
  const auto opening = NotNull(file, "clip's file")->OpenAsync(FileAccessMode::Read);
  return NotNull(opening, "opening of the clip's file")->Get(movie.token);
}

std::int64_t Ticks(double seconds) {
  return SecondsToTimeSpan(seconds).count();
}

// What one clip reads. A reader stays null when the clip has no such source, and SeekSources tests
// for that; `audioStart` is where the separate track begins on the clip's time line.
struct ClipSources {
  std::shared_ptr<IDXMovieVideoItem> videoItem;
  std::shared_ptr<IMFSourceReader> videoReader;
  MediaStreamFlags videoStreams = MediaStreamFlags::None;
  std::shared_ptr<IMFSourceReader> audioReader;
  std::int64_t audioStart = 0;
};

void OpenAudioTrack(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie,
                    ClipSources& sources) {
  auto& audioItem = *Query<IDXMovieAudioItem>(item, "The clip has no audio track");
  sources.audioStart = Ticks(audioItem.AudioStartTime());
  const Stream stream = OpenForReading(AwaitHost(audioItem.GetAudioFileAsync(), movie), movie);
  const MovieDesc& desc = *movie.writer.GetDesc();
  ThrowIfFailed(OpenAudioReader(stream, desc.channels, desc.bitsPerSample, desc.sampleRate,
                                sources.audioReader),
                "Cannot read the clip's audio track");
}

void OpenVideo(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie,
               ClipSources& sources) {
  sources.videoItem = Query<IDXMovieVideoItem>(item, "The clip has no video");
  const Stream stream =
      OpenForReading(AwaitHost(sources.videoItem->GetVideoFileAsync(), movie), movie);
  const bool isMuted = sources.videoItem->IsMuted();
  const MediaStreamFlags wanted =
      isMuted ? MediaStreamFlags::Video : MediaStreamFlags::Video | MediaStreamFlags::Audio;
  const MovieDesc& desc = *movie.writer.GetDesc();
  ThrowIfFailed(OpenSourceReader(stream, wanted, &sources.videoStreams, &sources.videoReader, true,
                                 desc.channels, desc.bitsPerSample, desc.sampleRate),
                "Cannot read the clip's video");
}

void Seek(IMFSourceReader& reader, std::int64_t position) {
  ThrowIfFailed(SeekReader(reader, TimeSpan{position}), "Cannot seek in the clip's media");
}

// Opens what a clip reads, the audio track first.
ClipSources OpenSources(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie,
                        bool hasTrack, bool hasVideo) {
  ClipSources sources;
  if (hasTrack) OpenAudioTrack(item, movie, sources);
  if (hasVideo) OpenVideo(item, movie, sources);
  return sources;
}

// A video clip's own layer goes first, under the host's.
std::shared_ptr<DXMediaSampleLayer> AddLayers(IDXMovieItem& item, const MovieContext& movie,
                                              bool hasVideo) {
  // Stays null for a clip without video, which is how WriteContent later chooses between the two
  // ways of making pictures.
  std::shared_ptr<DXMediaSampleLayer> sampleLayer;
  if (hasVideo) {
    sampleLayer = DXMediaSampleLayer::CreateInstance(movie.renderer.GetResourceTransit());
    movie.renderer.AddLayer(sampleLayer);
  }
  const MovieDesc& desc = *movie.writer.GetDesc();
  const Size size{static_cast<float>(desc.width), static_cast<float>(desc.height)};
  const auto layers =
      AwaitHost(item.GetLayersAsync(movie.renderer.GetResourceTransit(), size), movie);
  for (const auto& layer : layers) movie.renderer.AddLayer(NotNull(layer, "clip's layer"));
  return sampleLayer;
}

// Times whose sums or differences do not fit in 100 ns units cannot be read at.
void RefuseIf(bool overflowed) {
  if (overflowed) throw Exception(E_INVALIDARG, "A clip's times lie too far apart");
}

std::int64_t Difference(std::int64_t later, std::int64_t earlier) {
  std::int64_t difference = 0;
  RefuseIf(__builtin_sub_overflow(later, earlier, &difference));
  return difference;
}

// Puts the readers where the clip begins. Gives the clip's start on its source's time line.
std::int64_t SeekSources(IDXMovieItem& item, const ClipSources& sources, std::int64_t duration) {
  const std::int64_t start = Ticks(item.StartTime());
  // The time of the clip's last frame in its file, too.
  std::int64_t end = 0;
  // `end` serves only as a check: WriteVideoFrames adds less than `duration` to `start`, so its
  // sums fit once this one does.
  RefuseIf(__builtin_add_overflow(start, duration, &end));
  if (sources.videoReader && start > 0) Seek(*sources.videoReader, start);
  // A track that began before the clip is entered part way: with the track at 2 s and the clip
  // starting at 5 s, the reader goes to 3 s. A track that begins later is read from its beginning.
  if (sources.audioReader && sources.audioStart < start) {
    Seek(*sources.audioReader, Difference(start, sources.audioStart));
  }
  return start;
}

void WriteContent(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie,
                  std::int64_t frames, bool hasTrack, bool hasVideo) {
  MediaWriter& writer = movie.writer;
  const MovieDesc& desc = *writer.GetDesc();
  // The length comes from whole frames, not from the host's seconds, so sound and pictures agree:
  // 45 frames of 333333 units are 14,999,985, not 15,000,000.
  const std::int64_t duration = frames * desc.frameDuration;
  const ClipSources sources = OpenSources(item, movie, hasTrack, hasVideo);
  const auto sampleLayer = AddLayers(*item, movie, hasVideo);
  const bool hasSources = hasTrack || hasVideo;
  const std::int64_t start = hasSources ? SeekSources(*item, sources, duration) : 0;
  // Negative when the track began before the clip, positive when it begins after the clip's start:
  // tracks at 2 s and 7 s with a clip starting at 5 s give -30,000,000 and 20,000,000.
  const std::int64_t trackOffset = hasTrack ? Difference(sources.audioStart, start) : 0;

  ClipCancelFlag flag(movie.token);
  const auto& reporter = movie.reporter;
  // Both tasks share `flag` and use this function's locals by reference, so neither may run on
  // after it returns.
  std::function<void()> pictures = [&] {
    if (sampleLayer) {
      WriteVideoFrames(writer, movie.renderer, *sampleLayer, frames, *sources.videoReader, start,
                       reporter, &flag);
    } else {
      WriteFrames(writer, movie.renderer, frames, reporter, &flag);
    }
  };
  std::function<void()> sound;
  if (hasVideo) {
    // `clip` goes out of scope before `sound` is called, so the lambdas below hold copies of it.
    const VideoClipAudio clip{writer,
                              *sources.videoItem,
                              sources.videoReader,
                              sources.videoStreams,
                              sources.audioReader,
                              duration,
                              start,
                              trackOffset,
                              reporter,
                              flag,
                              movie.token};
    sound = hasTrack ? std::function<void()>([clip] { MixItemAudio(clip); })
                     : std::function<void()>([clip] { WriteVideoItemAudio(clip); });
  } else if (hasTrack) {
    sound = [&] {
      WriteSourceAudio(writer, *sources.audioReader, duration, trackOffset, reporter, &flag, 1.0);
    };
  } else if (desc.hasAudio) {
    // Silence still has to be written, since sound is stamped by the frames counted so far;
    // without it the next clip's sound would begin too early.
    sound = [&] { WriteSilenceDuration(writer, duration, reporter, &flag); };
  }
  if (sound) {
    RunPair(pictures, sound, flag, movie.token);
  } else {
    pictures();
  }
}

}  // namespace

std::int64_t ClipFrames(IDXMovieItem& item, std::int64_t frameDuration) {
  const double end = item.EndTime();
  const double start = item.StartTime();
  // Each has to be a time that the export can seek to.
  Ticks(end);
  Ticks(start);
  // From 2.0 s to 3.5 s at 333333 units a frame this gives 45 frames.
  return FrameCount(frameDuration, end - start);
}

void WriteClip(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie) {
  // These are asked before the try block: a failure here has added no layers, so there is nothing
  // to clear.
  const bool hasTrack = item->HasAudioTrack();
  const bool hasVideo = item->HasVideo();
  const std::int64_t frames = ClipFrames(*item, movie.writer.GetDesc()->frameDuration);
  try {
    WriteContent(item, movie, frames, hasTrack, hasVideo);
  } catch (...) {
    // The clip's own failure is what the host learns of, not a release that fails after it.
    IgnoreFailure([&] { movie.renderer.ClearLayers(); });
    throw;
  }
  // A layer that cannot be released fails the movie; none of the clip's layers stay behind.
  movie.renderer.ClearLayers();
}

}  // namespace VemraDX
