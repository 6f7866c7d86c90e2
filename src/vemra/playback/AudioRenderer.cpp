/*
 * Turns a stream into queued device buffers. The constructor opens the reader, Start makes a fresh
 * voice and seeks to the matching place, and FillBuffers then moves decoded samples piece by piece
 * into a ring of buffers. Start, Stop and FillBuffers share one lock, while the device's error
 * callback only sets an atomic flag that the next FillBuffers raises.
 */
#include "vemra/playback/AudioRenderer.h"

#include <algorithm>

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {

std::shared_ptr<AudioRenderer> AudioRenderer::CreateInstance(
    const std::shared_ptr<IRandomAccessStream>& stream, double startOffsetSeconds) {
  return std::make_shared<AudioRenderer>(Key{}, stream, startOffsetSeconds);
}

AudioRenderer::AudioRenderer(Key, const std::shared_ptr<IRandomAccessStream>& stream,
                             double startOffsetSeconds)
    : startOffset(ValidSeconds(startOffsetSeconds)) {
  ThrowIfFailed(OpenAudioReader(stream, reader), "Cannot open the audio track");
  ThrowIfFailed(GetAudioWaveFormat(*reader, waveFormat), "Cannot read the audio track's format");
  ThrowIfFailed(GetSourceDuration(*reader, duration), "Cannot read the audio track's duration");
}

bool AudioRenderer::Start(double layerSeconds) {
  const std::lock_guard guard(lock);
  if (playing) throw Exception(E_FAIL, "The audio track is already playing");
  // With an offset of 2, layer second 5 is 3 s into the track; second 1.5 gives -0.5, so the track
  // stays stopped and a later pass can try again.
  const double local = ValidSeconds(layerSeconds) - startOffset;
  if (local < 0) return false;

  if (!engine) engine = std::make_unique<AudioEngine>(Weak(this));
  ThrowIfFailed(engine->Initialize(waveFormat), "Cannot play the audio track");
  unqueued = {};
  // A file that does not tell its duration plays until its reader runs out.
  endReached = duration > TimeSpan::zero() && local >= TimeSpanToSeconds(duration);
  if (!endReached) {
    ThrowIfFailed(SeekReader(*reader, SecondsToTimeSpan(local)), "Cannot seek in the audio track");
    engine->SourceVoice()->Start();
  }
  // Set last, so a failure above leaves it false, and also past the end, so that the pump does not
  // start the track again on each pass.
  playing = true;
  return !endReached;
}

void AudioRenderer::Stop() {
  const std::lock_guard guard(lock);
  playing = false;
  unqueued = {};
  if (!engine) return;
  engine->DestroyVoices();
  // Cleared after the voice has gone, or an error it had reported would fail the next start's
  // FillBuffers.
  criticalError = false;
}

bool AudioRenderer::FillBuffers() {
  const std::lock_guard guard(lock);
  if (criticalError) throw Exception(E_FAIL, "The audio device has stopped working");
  IXAudio2SourceVoice* const voice = engine ? engine->SourceVoice() : nullptr;
  if (!voice || endReached) return false;

  while (voice->BuffersQueued() < BufferCount) {
    if (unqueued.empty() && !ReadNextSample()) {
      endReached = true;
      return false;
    }
    SubmitNextPiece(*voice);
  }
  return true;
}

bool AudioRenderer::ReadNextSample() {
  auto next = reader->ReadAudioSample();
  if (!next) return false;
  // The span points into this vector, so it may be replaced only once the span is empty.
  sample = std::move(next->pcm);
  unqueued = sample;
  return true;
}

// The buffers are queued in turn, so with fewer than all in the queue the next one is free.
void AudioRenderer::SubmitNextPiece(IXAudio2SourceVoice& voice) {
  // A piece must not split a frame: with 6-byte frames, 65,536 % 6 is 4, so at most 65,532 bytes
  // are used.
  const std::size_t wholeFrames = BufferSize - BufferSize % waveFormat.nBlockAlign;
  const auto piece = std::span(buffers[nextBuffer]).first(std::min(unqueued.size(), wholeFrames));
  std::ranges::copy(unqueued.first(piece.size()), piece.begin());
  voice.SubmitSourceBuffer(piece);
  unqueued = unqueued.subspan(piece.size());
  nextBuffer = (nextBuffer + 1) % BufferCount;
}

}  // namespace VemraDX
