#pragma once

#include <cstdint>
#include <memory>

#include "vemra/export/IDXMovieItem.h"
#include "vemra/export/MediaWriter.h"
#include "vemra/platform/media/IMFSourceReader.h"
#include "vemra/playback/MediaStreamFlags.h"

// The sound of each clip of a movie: always exactly the clip's length in frames of sound, so that
// sound and pictures stay together from clip to clip. These run on the clip's audio task, and raise
// what fails.
namespace VemraDX {

/// Frames of sound in a time of 100 ns units, rounded.
std::int64_t AudioFrames(std::int64_t time, std::uint32_t sampleRate);

/// Writes frames(duration) of silence.
void WriteSilenceDuration(IAudioWriter& writer, std::int64_t duration,
                          const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag);

/// Writes frames(duration) of a reader's sound, already in the movie's format, at a gain. With
/// a positive offset the source starts that much into the clip, after silence; with a negative one
/// it began that much before the clip, and the reader has been sought there. Gaps that the source
/// marks are filled with silence, and whatever the source lacks at the end.
void WriteSourceAudio(IAudioWriter& writer, IMFSourceReader& reader, std::int64_t duration,
                      std::int64_t offset, const MovieProgressReporter& reporter,
                      const ClipCancelFlag* cancelFlag, double gain);

/// What the audio task of a video clip works with. The readers have been sought to the clip.
struct VideoClipAudio {
  MediaWriter& writer;
  IDXMovieVideoItem& item;
  std::shared_ptr<IMFSourceReader> videoReader;
  MediaStreamFlags videoStreams = MediaStreamFlags::None;
  std::shared_ptr<IMFSourceReader> audioReader;  ///< Null without an audio track.
  std::int64_t duration = 0;
  std::int64_t start = 0;
  std::int64_t audioStart = 0;
  MovieProgressReporter reporter;
  ClipCancelFlag& cancelFlag;
  CancellationToken token;
};

/// A video clip without an audio track: its own sound at its volume, or silence when it is muted
/// or has none and the movie has sound.
void WriteVideoItemAudio(const VideoClipAudio& clip);

/// A video clip with an audio track: the two summed, or the track alone when the video is muted
/// or has no sound.
void MixItemAudio(const VideoClipAudio& clip);

}  // namespace VemraDX
