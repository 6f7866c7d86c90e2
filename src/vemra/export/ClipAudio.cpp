/*
 * Turns a clip's duration into a fixed budget of frames and spends it on sound, silence or both.
 * WriteSourceAudio writes the leading silence, then a SourcePump reads blocks, fills marked gaps,
 * trims what is early or too long, and pads the end. A clip with two sounds runs that path twice
 * at once, into the two inputs of a mixer. Failed writes are raised as exceptions, which end the
 * task they occur in.
 */
#include "vemra/export/ClipAudio.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vemra/export/AudioMixer.h"
#include "vemra/export/PcmGain.h"
#include "vemra/export/TaskPair.h"

namespace VemraDX {
namespace {

constexpr std::int64_t UnitsPerSecond = 10'000'000;

void ThrowIfWriteFailed(HRESULT result) {
  ThrowIfFailed(result, "Cannot write the movie's sound");
}

// Pumps one source into a writer, counting on the source's time line.
class SourcePump {
 public:
  SourcePump(IAudioWriter& writer, IMFSourceReader& reader, const MovieProgressReporter& reporter,
             const ClipCancelFlag* cancelFlag, double gain)
      : writer(writer),
        reader(reader),
        desc(*writer.GetDesc()),
        bytesPerFrame(desc.BytesPerFrame()),
        reporter(reporter),
        cancelFlag(cancelFlag),
        gain(gain) {}

  /// Writes `budget` frames of the source, which begins at `shift` on its own time line.
  void Run(std::int64_t budget, std::int64_t shift) {
    // The count of written frames is not reset here, so a pump serves one run.
    bool ended = false;
    bool isFirst = true;
    while (written < budget && !ended) {
      std::optional<AudioSample> sample = reader.ReadAudioSample();
      ended = !sample;
      if (sample) {
        Take(*sample, budget, shift, std::exchange(isFirst, false));
        // A block may be trimmed away without any write, so the flag is looked at here as well.
        ThrowIfCancelled(cancelFlag);
      }
    }
    if (budget > written)
      ThrowIfWriteFailed(writer.WriteSilence(budget - written, reporter, cancelFlag));
  }

 private:
  // Times on the source's own time line: where the next frame that is written belongs.
  std::int64_t Expected(std::int64_t shift) const {
    // Multiplying first keeps the fraction: with a shift of 5,000,000 and 24,000 frames written at
    // 48,000 Hz, the next frame belongs at 10,000,000.
    return shift + written * UnitsPerSecond / desc.sampleRate;
  }

  void Take(AudioSample& sample, std::int64_t budget, std::int64_t shift, bool isFirst) {
    const std::uint8_t* data = sample.pcm.data();
    std::int64_t frames = static_cast<std::int64_t>(sample.pcm.size() / bytesPerFrame);
    const std::int64_t time = sample.time.count();
    if (sample.discontinuity) {
      // A block marked late by 500,000 units at 48,000 Hz is preceded by 2,400 frames of silence.
      // One that is marked but early gives a gap of 0, and the budget caps the silence.
      const std::int64_t gap = std::max<std::int64_t>(time - Expected(shift), 0);
      const std::int64_t gapFrames = std::min(AudioFrames(gap, desc.sampleRate), budget - written);
      if (gapFrames >= 1) {
        ThrowIfWriteFailed(writer.WriteSilence(gapFrames, reporter, cancelFlag));
        written += gapFrames;
      }
    }
    // The first block after a seek may begin before the clip: its sound starts exactly there.
    if (isFirst && time < shift) {
      // A block at 4,900,000 with a shift of 5,000,000 loses 480 frames at 48,000 Hz. The cap
      // keeps the pointer within a block that ends before the clip.
      const std::int64_t early = std::min(AudioFrames(shift - time, desc.sampleRate), frames);
      data += early * bytesPerFrame;
      frames -= early;
    }
    // Nothing is left when the gap used up the budget or the whole block was early.
    const auto n = static_cast<std::int32_t>(std::min(frames, budget - written));
    if (n <= 0) return;
    ThrowIfWriteFailed(writer.WriteAudio(Scaled(data, n), n, reporter, cancelFlag));
    written += n;
  }

  // At a gain of 1 the block's own memory is passed on. Otherwise the result lies in the scratch
  // buffer and holds only until the next call.
  const std::uint8_t* Scaled(const std::uint8_t* data, std::int32_t frames) {
    if (gain == 1.0) return data;
    const std::size_t samples = std::size_t(frames) * desc.channels;
    scratch.resize(samples);
    std::memcpy(scratch.data(), data, samples * 2);
    ApplyGain(scratch.data(), frames, desc.channels, gain);
    return reinterpret_cast<const std::uint8_t*>(scratch.data());
  }

  IAudioWriter& writer;
  IMFSourceReader& reader;
  const MovieDesc& desc;
  const std::uint32_t bytesPerFrame;
  const MovieProgressReporter& reporter;
  const ClipCancelFlag* cancelFlag;
  const double gain;
  // Counts silence as well as sound, since both advance the expected time and use up the budget.
  std::int64_t written = 0;
  std::vector<std::int16_t> scratch;
};

bool HasOwnSound(const VideoClipAudio& clip) {
  return HasStream(clip.videoStreams, MediaStreamFlags::Audio) && !clip.item.IsMuted();
}

}  // namespace

std::int64_t AudioFrames(std::int64_t time, std::uint32_t sampleRate) {
  // Adding a half before truncating rounds to the nearest frame: 333,333 units at 48,000 Hz give
  // 1599.9984, hence 1,600 frames.
  return static_cast<std::int64_t>(static_cast<double>(time) / UnitsPerSecond * sampleRate + 0.5);
}

void WriteSilenceDuration(IAudioWriter& writer, std::int64_t duration,
                          const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag) {
  const std::int64_t frames = AudioFrames(duration, writer.GetDesc()->sampleRate);
  ThrowIfWriteFailed(writer.WriteSilence(frames, reporter, cancelFlag));
}

void WriteSourceAudio(IAudioWriter& writer, IMFSourceReader& reader, std::int64_t duration,
                      std::int64_t offset, const MovieProgressReporter& reporter,
                      const ClipCancelFlag* cancelFlag, double gain) {
  const std::uint32_t rate = writer.GetDesc()->sampleRate;
  const std::int64_t total = AudioFrames(duration, rate);
  // An offset beyond the clip's end makes the whole clip silent. The pump gets the total less this
  // lead, not a length rounded separately, so the two parts add up exactly.
  const std::int64_t leadFrames = AudioFrames(std::clamp<std::int64_t>(offset, 0, duration), rate);
  if (leadFrames > 0) ThrowIfWriteFailed(writer.WriteSilence(leadFrames, reporter, cancelFlag));
  SourcePump(writer, reader, reporter, cancelFlag, gain)
      .Run(total - leadFrames, std::max<std::int64_t>(-offset, 0));
}

void WriteVideoItemAudio(const VideoClipAudio& clip) {
  if (HasOwnSound(clip)) {
    WriteSourceAudio(clip.writer, *clip.videoReader, clip.duration, -clip.start, clip.reporter,
                     &clip.cancelFlag, clip.item.Volume());
  } else if (clip.writer.GetDesc()->hasAudio) {
    WriteSilenceDuration(clip.writer, clip.duration, clip.reporter, &clip.cancelFlag);
  }
}

void MixItemAudio(const VideoClipAudio& clip) {
  // With the track at 20,000,000 and the clip at 50,000,000, the offset is -30,000,000 and the
  // pump begins 3 s into the track. A track at 70,000,000 gets 2 s of silence first.
  const std::int64_t trackOffset = clip.audioStart - clip.start;
  if (!HasOwnSound(clip)) {
    WriteSourceAudio(clip.writer, *clip.audioReader, clip.duration, trackOffset, clip.reporter,
                     &clip.cancelFlag, 1.0);
    return;
  }
  AudioMixer mixer(clip.writer);
  ThrowIfFailed(mixer.Prepare(), "Cannot prepare the sound mixer");
  const double volume = clip.item.Volume();
  // The inputs need a task each: an input whose ring is full waits until the other one delivers.
  // Both get the same duration, because the mixer drops frames that only one side has. The volume
  // applies to the video's own sound alone.
  RunPair(
      [&] {
        WriteSourceAudio(mixer.Input1(), *clip.videoReader, clip.duration, -clip.start,
                         clip.reporter, &clip.cancelFlag, volume);
      },
      [&] {
        WriteSourceAudio(mixer.Input2(), *clip.audioReader, clip.duration, trackOffset,
                         clip.reporter, &clip.cancelFlag, 1.0);
      },
      clip.cancelFlag, clip.token);
}

}  // namespace VemraDX
