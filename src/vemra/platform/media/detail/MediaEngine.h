#pragma once

#include <memory>
#include <thread>

#include "vemra/platform/media/IMFMediaEngine.h"

namespace VemraDX::platform::detail {

/// The engine behind IMFMediaEngineClassFactory. Its thread opens the source, seeks, decodes ahead
/// and keeps the sound fed; the caller's threads only change its state and take its pictures.
class MediaEngine final : public IMFMediaEngineEx {
 public:
  MediaEngine(std::uint32_t flags, const MediaEngineAttributes& attributes);
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;
  /// Shuts down. On the engine's own thread, that thread is left to finish by itself.
  ~MediaEngine() override;

  void Play() override;
  void Pause() override;
  bool IsPaused() const override;
  bool IsEnded() const override;
  double GetCurrentTime() const override;
  void SetCurrentTime(double seconds) override;
  double GetDuration() const override;
  bool HasVideo() const override;
  bool HasAudio() const override;
  [[nodiscard]] HRESULT OnVideoStreamTick(std::int64_t& presentationTime) override;
  [[nodiscard]] HRESULT TransferVideoFrame(ID3D11Texture2D& target,
                                           const MFVideoNormalizedRect* source,
                                           const RECT& destination, const MFARGB* border) override;
  void SetVolume(double volume) override;
  double GetVolume() const override;
  void SetMuted(bool muted) override;
  bool GetMuted() const override;
  void Shutdown() override;
  void SetSourceFromByteStream(std::shared_ptr<IMFByteStream> stream,
                               const std::wstring& url) override;
  void SetTimelineMarkerTimer(double seconds) override;
  void CancelTimelineMarkerTimer() override;

  struct State;

 private:
  const std::shared_ptr<State> state;
  std::thread worker;
};

}  // namespace VemraDX::platform::detail
