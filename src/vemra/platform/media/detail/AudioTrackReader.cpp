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

}  // namespace

AudioTrackReader::AudioTrackReader(std::unique_ptr<Demuxer> demuxer,
                                   std::optional<PcmFormat> format)
    : decoder(std::move(demuxer), AVMEDIA_TYPE_AUDIO),
      converter(format ? *format : PcmConverter::NearestFormat(*decoder.Stream().codecpar)) {}

void AudioTrackReader::Seek(TimeSpan newPosition) {
  converter.Finish(buffered);
  buffered.clear();
  runEnd.reset();
  nextRun.reset();
  position = newPosition;
  deliveredUpTo = 0;
  decoder.Seek(position - DecoderPreRoll);
}

std::optional<AudioSample> AudioTrackReader::Read() {
  const std::int64_t wanted = Type().samplesPerSecond / SamplesPerSecond;
  while (BufferedFrames() < wanted) {
    if (!ExtendRun() && (!buffered.empty() || !BeginRun())) break;
  }
  if (buffered.empty()) return std::nullopt;
  return Take(std::min(wanted, BufferedFrames()));
}

// False when the run is over, with all of it in the buffer.
bool AudioTrackReader::ExtendRun() {
  if (!runEnd) return false;
  auto decoded = decoder.Read();
  if (decoded && decoded->time < *runEnd + ShortestGap) {
    Append(*decoded);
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
  while (first && first->time + first->duration < position - ResamplerPreRoll)
    first = decoder.Read();
  if (!first) return false;
  bufferedFrom = av_rescale_q((first->time - position).count(), TimeSpanBase, FrameUnit());
  runEnd = first->time;
  Append(*first);
  return true;
}

void AudioTrackReader::Append(const DecodedFrame& decoded) {
  converter.Convert(*decoded.frame, buffered);
  *runEnd += 1.0s * decoded.frame->nb_samples / decoded.frame->sample_rate;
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
