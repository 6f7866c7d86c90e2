#include "vemra/playback/VideoStreamReader.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {
namespace {

// A damaged file can claim any duration, and stepping back through all of it would never end. So
// after some frame lengths the steps double: the frames read forward from an earlier landing end
// with the same last frame, and the search takes some dozens of steps at most.
constexpr int StepsOfOneFrame = 8;

std::shared_ptr<VideoFrame> FrameOf(std::shared_ptr<const VideoSample> sample) {
  return sample ? VideoFrame::CreateInstance(std::move(sample)) : nullptr;
}

}  // namespace

std::shared_ptr<VideoStreamReader> VideoStreamReader::CreateInstance(
    std::shared_ptr<IMFSourceReader> reader, TimeSpan duration) {
  return std::make_shared<VideoStreamReader>(Key{}, std::move(reader), duration);
}

VideoStreamReader::VideoStreamReader(Key, std::shared_ptr<IMFSourceReader> source,
                                     TimeSpan duration)
    : reader(NotNull(std::move(source), "source reader")), duration(duration) {
  ThrowIfFailed(GetVideoFormat(*reader, width, height, frameRate), "Cannot read video");
}

void VideoStreamReader::SeekSeconds(double seconds) {
  Seek(SecondsToTimeSpan(seconds));
}

void VideoStreamReader::Seek(TimeSpan position) {
  ThrowIfFailed(SeekReader(*reader, position), "Cannot seek in the video");
}

VideoStreamReader::Frame VideoStreamReader::ReadFrame() {
  return FrameOf(reader->ReadVideoSample());
}

std::shared_ptr<VideoStreamReader::Operation> VideoStreamReader::ReadFrameAsync() {
  return RunAsync(std::bind_front(&VideoStreamReader::ReadFrame, Share(this)));
}

VideoStreamReader::Frame VideoStreamReader::ReadLastFrame() {
  Sample last;
  for (Sample next = ReadNearEnd(); next; next = reader->ReadVideoSample()) last = next;
  return FrameOf(last);
}

// The duration may reach past the last frame, so this steps back until a seek finds something.
VideoStreamReader::Sample VideoStreamReader::ReadNearEnd() {
  TimeSpan step = FrameLength();
  TimeSpan position = duration;
  for (int steps = 1; position > TimeSpan{}; ++steps) {
    Seek(position);
    if (Sample sample = reader->ReadVideoSample()) return sample;
    position -= std::min(step, position);
    if (steps >= StepsOfOneFrame) step += std::min(step, TimeSpan::max() - step);
  }
  Seek({});
  return reader->ReadVideoSample();
}

TimeSpan VideoStreamReader::FrameLength() const {
  const double rate = FrameRate();
  const TimeSpan length(rate > 0 ? static_cast<std::int64_t>(TimeSpan::period::den / rate) : 0);
  if (length == TimeSpan{}) throw Exception(E_FAIL, "The video has no usable frame rate");
  return length;
}

VideoStreamReader::Frame VideoStreamReader::ReadFrameAtSeconds(double seconds) {
  return ReadFrameAt(SecondsToTimeSpan(seconds));
}

VideoStreamReader::Frame VideoStreamReader::ReadFrameAt(TimeSpan time) {
  Seek(time);
  Sample before;
  while (Sample sample = reader->ReadVideoSample()) {
    if (sample->time >= time) {
      return FrameOf(before && time - before->time < sample->time - time ? before : sample);
    }
    before = std::move(sample);
  }
  return before ? FrameOf(before) : ReadLastFrame();
}

std::shared_ptr<VideoStreamReader::Operation> VideoStreamReader::ReadFrameAtSecondsAsync(
    double seconds) {
  return RunAsync(std::bind_front(&VideoStreamReader::ReadFrameAtSeconds, Share(this), seconds));
}

std::shared_ptr<VideoStreamReader::Operation> VideoStreamReader::ReadFrameAtAsync(TimeSpan time) {
  return RunAsync(std::bind_front(&VideoStreamReader::ReadFrameAt, Share(this), time));
}

double VideoStreamReader::DurationSeconds() const {
  return TimeSpanToSeconds(duration);
}

double VideoStreamReader::FrameRate() const {
  if (frameRate.Denominator == 0) return 0;
  return static_cast<double>(frameRate.Numerator) / frameRate.Denominator;
}

}  // namespace VemraDX
