#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vemra/export/MediaWriter.h"

namespace VemraDX {

/// A growable block of memory aligned to 16 bytes, of `count` elements.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(std::uint32_t elementSize = 1) : elementSize(elementSize) {}

  /// S_FALSE when the block was large enough already, E_OUTOFMEMORY when it cannot grow. A count
  /// of 0 keeps the block.
  [[nodiscard]] HRESULT Resize(std::uint32_t count);
  void Release();

  std::uint8_t* Data() const { return data.get(); }
  std::uint32_t Count() const { return count; }
  std::uint32_t CapacityBytes() const { return capacityBytes; }

 private:
  std::uint32_t elementSize;
  Handle<std::uint8_t, std::free> data;
  std::uint32_t count = 0;
  std::uint32_t capacityBytes = 0;
};

using ByteSpans = std::vector<std::span<std::uint8_t>>;

/// Bytes in a ring: `fill` of them from `readPos`, wrapping at the storage's count.
struct AudioRing {
  AlignedBuffer storage;
  std::uint32_t readPos = 0;
  std::uint32_t fill = 0;

  std::uint32_t Size() const { return storage.Count(); }
  /// What is held, oldest first: one range, or two when it wraps.
  ByteSpans ReadSpans() const;
  /// What is free, from the write position on.
  ByteSpans WriteSpans() const;
};

/// The 16-bit sample at `index`, counted across the ranges. Raises std::out_of_range beyond them.
std::int16_t SampleAt(const ByteSpans& ranges, std::size_t index);

/// Adds two runs of 16-bit samples, saturating.
void MixPcm16(const ByteSpans& input1, const ByteSpans& input2, std::int16_t* out,
              std::uint32_t frames, std::uint32_t channels);

class AudioMixer;

/// One input of a mixer, written by one task. Its time is that of the sum written so far.
class AudioMixerInput final : public IAudioWriter {
 public:
  AudioMixerInput(AudioMixer& mixer, ManualResetEvent& space, AudioRing& ring)
      : mixer(mixer), space(space), ring(ring) {}

  const MovieDesc* GetDesc() const override;
  std::int64_t AudioTime() const override;
  /// Empty writes succeed here.
  HRESULT WriteAudio(const std::uint8_t* pcm, std::int32_t frames,
                     const MovieProgressReporter& reporter,
                     const ClipCancelFlag* cancelFlag) override;
  HRESULT WriteSilence(std::int64_t frames, const MovieProgressReporter& reporter,
                       const ClipCancelFlag* cancelFlag) override;

 private:
  AudioMixer& mixer;
  ManualResetEvent& space;
  AudioRing& ring;
};

/// Sums two sounds of one clip into the movie's sound: each input fills a ring of one second, and
/// whenever both hold sound the common part is added, saturating, and written. An input whose ring
/// is full waits, and gives up by cancellation within half a second once the clip's flag is set.
///
/// Order: construct, Prepare, then write the two inputs from two tasks, each input from one; when
/// both have ended, destroy. Feed both with the same number of frames, or the rest is dropped.
class AudioMixer {
 public:
  explicit AudioMixer(MediaWriter& writer);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  [[nodiscard]] HRESULT Prepare();

  /// Input 1 is the video's own sound, input 2 the clip's audio track.
  AudioMixerInput& Input1() { return input1; }
  AudioMixerInput& Input2() { return input2; }

  /// S_FALSE for no frames.
  [[nodiscard]] HRESULT WriteSamples(ManualResetEvent& inputSpace, AudioRing& ring,
                                     const std::uint8_t* pcm, std::int32_t frames,
                                     const MovieProgressReporter& reporter,
                                     const ClipCancelFlag* cancelFlag);
  [[nodiscard]] HRESULT WriteSilence(ManualResetEvent& inputSpace, AudioRing& ring,
                                     std::int64_t frames, const MovieProgressReporter& reporter,
                                     const ClipCancelFlag* cancelFlag);

  MediaWriter& Writer() const { return writer; }

 private:
  using Fill = std::function<void(std::span<std::uint8_t> to, std::uint64_t from)>;

  HRESULT Write(ManualResetEvent& inputSpace, AudioRing& ring, std::uint64_t total,
                const Fill& fill, const MovieProgressReporter& reporter,
                const ClipCancelFlag* cancelFlag);
  /// With the lock held.
  HRESULT Mix(const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag);

  CriticalSection lock;
  MediaWriter& writer;
  const std::uint32_t bytesPerFrame;
  AlignedBuffer output;
  ManualResetEvent input1Space;
  AudioRing ring1;
  ManualResetEvent input2Space;
  AudioRing ring2;
  AudioMixerInput input1{*this, input1Space, ring1};
  AudioMixerInput input2{*this, input2Space, ring2};
};

/// Waits for the event, looking at the flag every 500 ms. False when the flag was set first.
bool WaitCancellable(const ManualResetEvent& event, const ClipCancelFlag* cancelFlag);

}  // namespace VemraDX
