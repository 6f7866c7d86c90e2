/*
 * Mixes two streams of 16-bit sound into one and hands the result to a media writer. Each input
 * copies its frames into a ring of its own, and whichever input has just written then mixes, on
 * its own thread, the frames that both rings hold. One lock covers the rings, the output buffer
 * and the call to the writer; an event for each ring tells its input that there is space. Prepare
 * has to run before the first write, and an input whose sound has ended has to go on with silence,
 * or the other fills its ring and waits.
 */
#include "vemra/export/AudioMixer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace VemraDX {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t Alignment = 16;

}  // namespace

HRESULT AlignedBuffer::Resize(std::uint32_t newCount) {
  // Keeps the memory, so that a later Resize can use it again.
  if (newCount == 0) {
    count = 0;
    return S_OK;
  }
  const std::uint64_t bytes = std::uint64_t{newCount} * elementSize;
  if (bytes <= capacityBytes) {
    count = newCount;
    return S_FALSE;
  }
  // aligned_alloc wants a multiple of the alignment: 100 bytes become 112.
  const std::uint64_t rounded = (bytes + Alignment - 1) / Alignment * Alignment;
  if (rounded > UINT32_MAX) return E_OUTOFMEMORY;
  auto* grown = static_cast<std::uint8_t*>(std::aligned_alloc(Alignment, rounded));
  if (!grown) return E_OUTOFMEMORY;
  // Copies the whole old capacity, not just the current count, so contents also survive a shrink
  // followed by growth. The bytes beyond it are not initialised.
  if (data) std::memcpy(grown, data.get(), capacityBytes);
  data.reset(grown);
  capacityBytes = static_cast<std::uint32_t>(bytes);
  count = newCount;
  return S_OK;
}

void AlignedBuffer::Release() {
  data.reset();
  count = 0;
  // Has to go back to 0 with the memory, or the next Resize would find room in a null buffer.
  capacityBytes = 0;
}

ByteSpans AudioRing::ReadSpans() const {
  const std::uint32_t size = Size();
  // What lies before the end of the storage comes first, the wrapped rest second. With size 10,
  // readPos 8 and fill 5, the spans are 2 bytes at 8 and 3 bytes at 0.
  const std::uint32_t first = std::min(fill, size - readPos);
  ByteSpans spans;
  if (first > 0) spans.emplace_back(storage.Data() + readPos, first);
  if (fill > first) spans.emplace_back(storage.Data(), fill - first);
  return spans;
}

ByteSpans AudioRing::WriteSpans() const {
  const std::uint32_t size = Size();
  // The modulo below needs a size above 0.
  if (size == 0) return {};
  const std::uint32_t free = size - fill;
  // In a full ring this equals readPos, as it does in an empty one; only `fill` tells them apart.
  // With size 10, readPos 2 and fill 4, the free spans are 4 bytes at 6 and 2 bytes at 0.
  const std::uint32_t writePos = (readPos + fill) % size;
  const std::uint32_t first = std::min(free, size - writePos);
  ByteSpans spans;
  if (first > 0) spans.emplace_back(storage.Data() + writePos, first);
  if (free > first) spans.emplace_back(storage.Data(), free - first);
  return spans;
}

// Counts samples across the spans as if they were one. A sample must not be split between two
// spans, which holds while the rings move by whole 16-bit frames.
std::int16_t SampleAt(const ByteSpans& ranges, std::size_t index) {
  for (const auto& range : ranges) {
    const std::size_t samples = range.size() / 2;
    if (index < samples) {
      std::int16_t sample;
      std::memcpy(&sample, range.data() + index * 2, 2);
      return sample;
    }
    index -= samples;
  }
  throw std::out_of_range("out_of_range");
}

void MixPcm16(const ByteSpans& input1, const ByteSpans& input2, std::int16_t* out,
              std::uint32_t frames, std::uint32_t channels) {
  const std::size_t count = std::size_t{frames} * channels;
  for (std::size_t k = 0; k < count; ++k) {
    const double sum = static_cast<double>(SampleAt(input1, k)) + SampleAt(input2, k);
    // Limits loud sums instead of letting them wrap: 30000 + 10000 gives 32767.
    out[k] = static_cast<std::int16_t>(std::clamp(sum, -32768.0, 32767.0));
  }
}

// Waits in slices, so a cancellation is noticed within about half a second. An event that is
// already set wins over the flag, and without a flag only the event ends the wait.
bool WaitCancellable(const ManualResetEvent& event, const ClipCancelFlag* cancelFlag) {
  for (;;) {
    if (event.WaitFor(500ms)) return true;
    if (cancelFlag && cancelFlag->IsSet()) return false;
  }
}

const MovieDesc* AudioMixerInput::GetDesc() const {
  return mixer.Writer().GetDesc();
}

std::int64_t AudioMixerInput::AudioTime() const {
  // The time of the mixed output, not of what this input has put into its ring.
  return mixer.Writer().AudioTime();
}

HRESULT AudioMixerInput::WriteAudio(const std::uint8_t* pcm, std::int32_t frames,
                                    const MovieProgressReporter& reporter,
                                    const ClipCancelFlag* cancelFlag) {
  const HRESULT result = mixer.WriteSamples(space, ring, pcm, frames, reporter, cancelFlag);
  // Turns S_FALSE, the answer to a write of no frames, into plain success.
  return Failed(result) ? result : S_OK;
}

HRESULT AudioMixerInput::WriteSilence(std::int64_t frames, const MovieProgressReporter& reporter,
                                      const ClipCancelFlag* cancelFlag) {
  const HRESULT result = mixer.WriteSilence(space, ring, frames, reporter, cancelFlag);
  return Failed(result) ? result : S_OK;
}

AudioMixer::AudioMixer(MediaWriter& writer)
    : writer(writer), bytesPerFrame(writer.GetDesc()->BytesPerFrame()) {}

HRESULT AudioMixer::Prepare() {
  // Room for one second: 48,000 frames of 4 bytes take 192,000 bytes. The output gets the same
  // size, since one mix never takes more than a ring holds.
  const std::uint64_t size = std::uint64_t{writer.GetDesc()->sampleRate} * bytesPerFrame;
  if (size > UINT32_MAX) return E_OUTOFMEMORY;
  for (AudioRing* ring : {&ring1, &ring2}) {
    if (const HRESULT result = ring->storage.Resize(static_cast<std::uint32_t>(size));
        Failed(result)) {
      return result;
    }
    ring->readPos = 0;
    ring->fill = 0;
  }
  if (const HRESULT result = output.Resize(static_cast<std::uint32_t>(size)); Failed(result)) {
    return result;
  }
  // Both rings are empty now, so neither input has to wait.
  input1Space.Set();
  input2Space.Set();
  return S_OK;
}

HRESULT AudioMixer::WriteSamples(ManualResetEvent& inputSpace, AudioRing& ring,
                                 const std::uint8_t* pcm, std::int32_t frames,
                                 const MovieProgressReporter& reporter,
                                 const ClipCancelFlag* cancelFlag) {
  if (frames < 1) return S_FALSE;
  const std::uint64_t total = std::uint64_t(frames) * bytesPerFrame;
  return Write(
      inputSpace, ring, total,
      [pcm](std::span<std::uint8_t> to, std::uint64_t from) {
        std::memcpy(to.data(), pcm + from, to.size());
      },
      reporter, cancelFlag);
}

HRESULT AudioMixer::WriteSilence(ManualResetEvent& inputSpace, AudioRing& ring, std::int64_t frames,
                                 const MovieProgressReporter& reporter,
                                 const ClipCancelFlag* cancelFlag) {
  if (frames < 1) return S_FALSE;
  const std::uint64_t total = std::uint64_t(frames) * bytesPerFrame;
  return Write(
      inputSpace, ring, total,
      [](std::span<std::uint8_t> to, std::uint64_t) { std::memset(to.data(), 0, to.size()); },
      reporter, cancelFlag);
}

HRESULT AudioMixer::Write(ManualResetEvent& inputSpace, AudioRing& ring, std::uint64_t total,
                          const Fill& fill, const MovieProgressReporter& reporter,
                          const ClipCancelFlag* cancelFlag) {
  std::uint64_t copied = 0;
  while (copied < total) {
    // Waits without the lock, because the other input needs it to mix and so to make space here.
    if (!WaitCancellable(inputSpace, cancelFlag)) CancelCurrentTask();
    std::uint32_t pass = 0;
    {
      const std::lock_guard guard(lock);
      for (const auto& range : ring.WriteSpans()) {
        // The source offset runs on over both spans: with 300 bytes to write and spans of 100 and
        // 250, the passes take 100 and then 200.
        const auto n = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(range.size(), total - copied - pass));
        if (n == 0) break;
        fill(range.first(n), copied + pass);
        pass += n;
      }
      ring.fill = std::min(ring.fill + pass, ring.Size());
      // Has to come before Mix, which sets the event again once it has taken frames out. Resetting
      // afterwards would hide that space and leave this input waiting.
      if (ring.fill == ring.Size()) inputSpace.Reset();
      if (const HRESULT result = Mix(reporter, cancelFlag); Failed(result)) return result;
    }
    copied += pass;
    ThrowIfCancelled(cancelFlag);
  }
  return S_OK;
}

HRESULT AudioMixer::Mix(const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag) {
  // Only whole frames that both rings hold can be mixed: fills of 400 and 1000 bytes at 4 bytes a
  // frame give 100. The rest waits in its ring for its counterpart.
  const std::uint32_t frames = std::min(ring1.fill, ring2.fill) / bytesPerFrame;
  if (frames == 0) return S_FALSE;
  const MovieDesc& desc = *writer.GetDesc();
  if (desc.bitsPerSample != 16) return E_INVALIDARG;
  auto* out = reinterpret_cast<std::int16_t*>(output.Data());
  MixPcm16(ring1.ReadSpans(), ring2.ReadSpans(), out, frames, desc.channels);
  const HRESULT result =
      writer.WriteAudio(output.Data(), static_cast<std::int32_t>(frames), reporter, cancelFlag);
  // The rings move on only after the writer has taken the frames, so a failure leaves them in
  // place.
  if (Failed(result)) return result;
  const std::uint32_t bytes = frames * bytesPerFrame;
  for (AudioRing* ring : {&ring1, &ring2}) {
    ring->readPos = (ring->readPos + bytes) % ring->Size();
    ring->fill -= bytes;
  }
  // Each ring has just given up at least one frame, so both inputs can go on.
  input1Space.Set();
  input2Space.Set();
  return S_OK;
}

}  // namespace VemraDX
