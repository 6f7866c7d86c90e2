/*
 * Opens a media file as one source reader, asks its duration once, and hands both to the video
 * stream readers made from it.
 */
#include "vemra/playback/MediaReader.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {

std::shared_ptr<MediaReader> MediaReader::CreateInstance(
    const std::shared_ptr<IRandomAccessStream>& stream, MediaStreamFlags streams) {
  return std::make_shared<MediaReader>(Key{}, stream, streams);
}

MediaReader::MediaReader(Key, const std::shared_ptr<IRandomAccessStream>& stream,
                         MediaStreamFlags streams) {
  // The null declines the report of which streams were found, so a missing one goes unnoticed
  // here.
  ThrowIfFailed(OpenSourceReader(stream, streams, nullptr, &reader), "Cannot open the media file");
  ThrowIfFailed(GetSourceDuration(*reader, duration), "Cannot tell the media file's duration");
}

double MediaReader::DurationSeconds() const {
  return TimeSpanToSeconds(duration);
}

std::shared_ptr<VideoStreamReader> MediaReader::CreateVideoStreamReader() const {
  // A missing video stream shows up here, when the new object's constructor asks for the video
  // format.
  return VideoStreamReader::CreateInstance(reader, duration);
}

}  // namespace VemraDX
