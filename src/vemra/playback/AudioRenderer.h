#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "vemra/platform/base/Streams.h"
#include "vemra/platform/media/IMFSourceReader.h"
#include "vemra/playback/AudioEngine.h"

namespace VemraDX {

/// Plays the sound of a stream on the default device, as a track on a layer's time line.
///
/// Call Start, then FillBuffers once per frame or so: the queue holds about 0.3 s. When either has
/// raised, call Stop before the next Start. Any thread.
class AudioRenderer final : public Object, public IAudioEngineNotifyCallback {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.AudioRenderer";

  /// The track begins at `startOffsetSeconds`. A stream without sound raises invalid-cast.
  static std::shared_ptr<AudioRenderer> CreateInstance(
      const std::shared_ptr<IRandomAccessStream>& stream, double startOffsetSeconds);
  AudioRenderer(Key, const std::shared_ptr<IRandomAccessStream>& stream, double startOffsetSeconds);

  /// True from a Start at or after the track's beginning until Stop, also beyond the track's end.
  bool IsPlaying() const { return playing; }

  /// Starts at a position on the time line; false when that lies outside the track. Raises while
  /// playing, and when there is no audio device.
  bool Start(double layerSeconds);

  void Stop();

  /// Tops the queue up. False when there is nothing more to queue. Raises once the device has gone.
  bool FillBuffers();

  void OnEngineCriticalError(HRESULT) override { criticalError = true; }

 private:
  static constexpr std::size_t BufferCount = 3;
  static constexpr std::size_t BufferSize = 65'536;

  bool ReadNextSample();
  void SubmitNextPiece(IXAudio2SourceVoice& voice);

  CriticalSection lock;
  std::shared_ptr<IMFSourceReader> reader;
  WAVEFORMATEX waveFormat{};
  TimeSpan duration{};
  std::array<std::array<std::uint8_t, BufferSize>, BufferCount> buffers{};
  std::unique_ptr<AudioEngine> engine;  // Reads `buffers`, so it has to be destroyed before them.
  std::atomic<bool> criticalError{false};
  std::size_t nextBuffer = 0;
  std::atomic<bool> playing{false};
  bool endReached = false;
  const double startOffset;
  std::vector<std::uint8_t> sample;
  std::span<const std::uint8_t> unqueued;  // The part of `sample` that has not found a buffer yet.
};

}  // namespace VemraDX
