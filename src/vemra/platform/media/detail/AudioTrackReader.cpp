#include "vemra/platform/media/detail/AudioTrackReader.h"

#include <algorithm>
#include <utility>

namespace VemraDX::platform::detail {
namespace {

using namespace std::chrono_literals;

// A player tops up its few buffers once per drawn frame, so each has to outlast several of those.
constexpr std::uint32_t SamplesPerSecond = 10;

// Decoder and resampler need the sound before a position to get the sound at it right.
constexpr TimeSpan DecoderPreRoll = 500ms;
constexpr TimeSpan ResamplerPreRoll = 50ms;

// More than timestamps jitter, and less than the packets of the common codecs last.
constexpr TimeSpan ShortestGap = 15ms;

// The samples of a frame that lie before `time`.
int SamplesBefore(const DecodedFrame& decoded, TimeSpan time) {
  const AVFrame& frame = *decoded.frame;
  if (frame.sample_rate <= 0 || decoded.time >= time) return 0;
  const std::int64_t samples = av_rescale_q_rnd((time - decoded.time).count(), TimeSpanBase,
                                                {1, frame.sample_rate}, AV_ROUND_DOWN);
  return static_cast<int>(std::min<std::int64_t>(samples, frame.nb_samples));
}

}  // namespace

AudioTrackReader::AudioTrackReader(std::unique_ptr<Demuxer> demuxer,
                                   std::optional<PcmFormat> format)
    : decoder(std::move(demuxer), AVMEDIA_TYPE_AUDIO),
      converter(format ? *format : PcmConverter::NearestFormat(*decoder.Stream().codecpar)) {
  converter.Accept(*decoder.Stream().codecpar);
}

void AudioTrackReader::Seek(TimeSpan newPosition) {
  converter.Finish(buffered);
  buffered.clear();
  runEnd.reset();
  converting.reset();
  nextRun.reset();
  position = newPosition;
  deliveredUpTo = 0;
  decoder.Seek(position - DecoderPreRoll);
}

std::optional<AudioSample> AudioTrackReader::Read() {
  const std::int64_t wanted = Type().samplesPerSecond / SamplesPerSecond;
  while (BufferedFrames() < wanted) {
    if (converting) {
      ConvertPiece();
    } else if (!ExtendRun() && (!buffered.empty() || !BeginRun())) {
      break;
    }
  }
  if (buffered.empty()) return std::nullopt;
  return Take(std::min(wanted, BufferedFrames()));
}

// False when the run is over, with all of it in the buffer.
bool AudioTrackReader::ExtendRun() {
  if (!runEnd) return false;
  auto decoded = decoder.Read();
  if (decoded && decoded->time < *runEnd + ShortestGap) {
    Continue(std::move(*decoded), 0);
    return true;
  }
  nextRun = std::move(decoded);
  runEnd.reset();
  converter.Finish(buffered);
  DropBeforePosition();
  return false;
}

bool AudioTrackReader::BeginRun() {
  auto first = nextRun ? std::exchange(nextRun, std::nullopt) : decoder.Read();
  // The first timestamps after a seek can be wrong, so no run is counted from them.
  const TimeSpan from = position - ResamplerPreRoll;
  while (first && first->time + first->duration < from) first = decoder.Read();
  if (!first) return false;
  // A long frame may begin far before the position, and what lies there would only be dropped.
  const int skipped = SamplesBefore(*first, from);
  const TimeSpan start =
      first->time +
      (skipped > 0 ? ToTimeSpan(skipped, {1, first->frame->sample_rate}) : TimeSpan{});
  bufferedFrom = av_rescale_q((start - position).count(), TimeSpanBase, FrameUnit());
  runEnd = first->time;
  Continue(std::move(*first), skipped);
  return true;
}

void AudioTrackReader::Continue(DecodedFrame decoded, int from) {
  const AVFrame& frame = *decoded.frame;
  if (frame.sample_rate > 0) *runEnd += 1.0s * frame.nb_samples / frame.sample_rate;
  converting = std::move(decoded);
  convertedSamples = from;
}

void AudioTrackReader::ConvertPiece() {
  const int taken = converter.Convert(*converting->frame, convertedSamples, buffered);
  convertedSamples += taken;
  if (taken == 0 || convertedSamples >= converting->frame->nb_samples) converting.reset();
  DropBeforePosition();
}

void AudioTrackReader::DropBeforePosition() {
  const std::int64_t early = std::clamp<std::int64_t>(-bufferedFrom, 0, BufferedFrames());
  buffered.erase(buffered.begin(), AfterFrames(early));
  bufferedFrom += early;
}

AudioSample AudioTrackReader::Take(std::int64_t frames) {
  const TimeSpan start = position + ToTimeSpan(bufferedFrom, FrameUnit());
  const TimeSpan end = position + ToTimeSpan(bufferedFrom + frames, FrameUnit());
  AudioSample sample{
      {start, end - start}, {buffered.begin(), AfterFrames(frames)}, bufferedFrom > deliveredUpTo};
  buffered.erase(buffered.begin(), AfterFrames(frames));
  bufferedFrom += frames;
  deliveredUpTo = bufferedFrom;
  return sample;
}

std::vector<std::uint8_t>::iterator AudioTrackReader::AfterFrames(std::int64_t frames) {
  return buffered.begin() + static_cast<std::ptrdiff_t>(frames * ToWaveFormat(Type()).nBlockAlign);
}

std::int64_t AudioTrackReader::BufferedFrames() const {
  return static_cast<std::int64_t>(buffered.size() / ToWaveFormat(Type()).nBlockAlign);
}

}  // namespace VemraDX::platform::detail
