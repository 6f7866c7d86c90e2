#include "vemra/platform/audio/IXAudio2SourceVoice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "vemra/platform/audio/detail/AudioDevice.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::platform {
namespace {

using Clock = std::chrono::steady_clock;

const WAVEFORMATEX& Playable(const WAVEFORMATEX& format) {
  const unsigned bits = format.wBitsPerSample;
  if (format.wFormatTag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 32) &&
      format.nChannels >= 1 && format.nChannels <= 8 &&
      format.nBlockAlign == format.nChannels * bits / 8 && format.nSamplesPerSec >= 1000 &&
      format.nSamplesPerSec <= MaxVoiceRate) {
    return format;
  }
  throw Exception(AUDCLNT_E_UNSUPPORTED_FORMAT, "Cannot play " + std::to_string(format.nChannels) +
                                                    " channels of " + std::to_string(bits) +
                                                    " bits at " +
                                                    std::to_string(format.nSamplesPerSec) + " Hz");
}

template <class Sample>
void ToFloat(const std::uint8_t* pcm, std::span<float> out, float gain) {
  constexpr float FullScale = 1U << (std::numeric_limits<std::make_signed_t<Sample>>::digits);
  constexpr float Silence = std::is_signed_v<Sample> ? 0 : FullScale;
  for (float& value : out) {
    Sample sample;
    std::memcpy(&sample, pcm, sizeof sample);
    pcm += sizeof sample;
    value = (static_cast<float>(sample) - Silence) * (gain / FullScale);
  }
}

}  // namespace

// What the voice shares with the device's thread, which outlives it for a moment.
class IXAudio2SourceVoice::Queue final : public detail::IAudioDeviceClient {
 public:
  struct Buffer {
    std::span<const std::uint8_t> unplayed;
    std::vector<std::uint8_t> owned;
  };

  Queue(const WAVEFORMATEX& format, std::function<void(HRESULT)> onCriticalError)
      : format(format), onCriticalError(std::move(onCriticalError)) {}

  void Push(Buffer buffer) {
    ThrowIfFaultInjected(Call::SubmitSourceBuffer);
    if (buffer.unplayed.empty() || buffer.unplayed.size() % format.nBlockAlign != 0) {
      throw Exception(E_INVALIDARG, "An audio buffer must hold whole frames");
    }
    const std::lock_guard guard(mutex);
    buffers.push_back(std::move(buffer));
  }

  void Process(std::span<float> samples) override {
    const std::lock_guard guard(mutex);
    std::size_t filled = 0;
    while (started && !buffers.empty() && filled < samples.size()) {
      filled += TakeFromFront(samples.subspan(filled));
    }
    std::ranges::fill(samples.subspan(filled), 0.0F);
    framesBeforePeriod += std::exchange(framesInPeriod, filled / format.nChannels);
    periodStart = Clock::now();
  }

  void OnDeviceLost() override {
    if (onCriticalError) onCriticalError(AUDCLNT_E_DEVICE_INVALIDATED);
  }

  const WAVEFORMATEX format;
  const std::function<void(HRESULT)> onCriticalError;

  std::mutex mutex;
  std::deque<Buffer> buffers;
  bool started = false;
  float volume = 1;
  // The device takes a period at a time, and that is heard until it takes the next.
  std::uint64_t framesBeforePeriod = 0;
  std::uint64_t framesInPeriod = 0;
  Clock::time_point periodStart;

 private:
  std::size_t TakeFromFront(std::span<float> samples) {
    auto& pcm = buffers.front().unplayed;
    const std::size_t width = format.wBitsPerSample / 8;
    const std::size_t count = std::min(samples.size(), pcm.size() / width);
    const auto convert = width == 1   ? ToFloat<std::uint8_t>
                         : width == 2 ? ToFloat<std::int16_t>
                                      : ToFloat<std::int32_t>;
    convert(pcm.data(), samples.first(count), volume);
    pcm = pcm.subspan(count * width);
    if (pcm.empty()) buffers.pop_front();
    return count;
  }
};

IXAudio2SourceVoice::IXAudio2SourceVoice(const WAVEFORMATEX& format,
                                         std::function<void(HRESULT)> onCriticalError)
    : queue(std::make_shared<Queue>(Playable(format), std::move(onCriticalError))),
      device(std::make_unique<detail::AudioDevice>(detail::AudioFlow::Render, format.nSamplesPerSec,
                                                   format.nChannels, queue)) {}

IXAudio2SourceVoice::~IXAudio2SourceVoice() {
  FlushSourceBuffers();
}

void IXAudio2SourceVoice::Start() {
  const std::lock_guard guard(queue->mutex);
  queue->started = true;
}

void IXAudio2SourceVoice::Stop() {
  const std::lock_guard guard(queue->mutex);
  queue->started = false;
}

void IXAudio2SourceVoice::SubmitSourceBuffer(std::span<const std::uint8_t> pcm) {
  queue->Push({pcm, {}});
}

void IXAudio2SourceVoice::SubmitSourceBuffer(std::vector<std::uint8_t>&& pcm) {
  queue->Push({pcm, std::move(pcm)});  // Moving a vector leaves its bytes where they are.
}

void IXAudio2SourceVoice::FlushSourceBuffers() {
  const std::lock_guard guard(queue->mutex);
  queue->buffers.clear();
  queue->framesBeforePeriod = 0;
  queue->framesInPeriod = 0;
}

void IXAudio2SourceVoice::SetVolume(float volume) {
  const std::lock_guard guard(queue->mutex);
  queue->volume = volume;
}

std::size_t IXAudio2SourceVoice::BuffersQueued() const {
  const std::lock_guard guard(queue->mutex);
  return queue->buffers.size();
}

std::uint64_t IXAudio2SourceVoice::FramesPlayed() const {
  const std::lock_guard guard(queue->mutex);
  const std::chrono::duration<double> elapsed = Clock::now() - queue->periodStart;
  const auto due = static_cast<std::uint64_t>(elapsed.count() * queue->format.nSamplesPerSec);
  return queue->framesBeforePeriod + std::min(due, queue->framesInPeriod);
}

bool IXAudio2SourceVoice::IsDeviceLost() const {
  return device->IsLost();
}

}  // namespace VemraDX::platform
