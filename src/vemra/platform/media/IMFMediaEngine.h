#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vemra/platform/base/Locks.h"
#include "vemra/platform/graphics/IDXGISurface.h"
#include "vemra/platform/media/IMFByteStream.h"
#include "vemra/platform/media/IMFDXGIDeviceManager.h"

namespace VemraDX::platform {

inline constexpr HRESULT MF_E_SHUTDOWN = MakeHResult(0xC00D3E85);

/// What an engine reports. The values are those of the platform.
enum MF_MEDIA_ENGINE_EVENT : std::uint32_t {
  MF_MEDIA_ENGINE_EVENT_ERROR = 5,  ///< param1 an MF_MEDIA_ENGINE_ERR, param2 the HRESULT.
  MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA = 10,
  MF_MEDIA_ENGINE_EVENT_CANPLAY = 14,
  MF_MEDIA_ENGINE_EVENT_SEEKED = 17,
  MF_MEDIA_ENGINE_EVENT_TIMEUPDATE = 18,
  MF_MEDIA_ENGINE_EVENT_ENDED = 19,
  MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER = 1002,
  /// param1 is the handle to signal with SetEvent once the application is in a stable state.
  MF_MEDIA_ENGINE_EVENT_NOTIFYSTABLESTATE = 1008,
};

enum MF_MEDIA_ENGINE_ERR : std::uint32_t {
  MF_MEDIA_ENGINE_ERR_DECODE = 3,  ///< Also when the byte stream fails while playing.
  MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED = 4,
};

enum MF_MEDIA_ENGINE_CREATEFLAGS : std::uint32_t {
  /// Before it loads a source, the engine asks for a stable state and waits for the answer.
  MF_MEDIA_ENGINE_WAITFORSTABLE_STATE = 2,
};

enum DXGI_FORMAT : std::uint32_t { DXGI_FORMAT_B8G8R8A8_UNORM = 87 };

/// The handle of a NOTIFYSTABLESTATE event.
using HANDLE = std::uintptr_t;
/// Signals such a handle. It is valid only until it has been signalled.
inline void SetEvent(HANDLE event) {
  reinterpret_cast<ManualResetEvent*>(event)->Set();
}

/// Receives an engine's events, on the engine's own thread and with none of its locks held, so it
/// may call the engine back. It must not throw, and should return quickly.
class IMFMediaEngineNotify {
 public:
  virtual ~IMFMediaEngineNotify() = default;
  [[nodiscard]] virtual HRESULT EventNotify(std::uint32_t event, std::uintptr_t param1,
                                            std::uint32_t param2) = 0;
};

/// What an engine is made with.
struct MediaEngineAttributes {
  /// Guards the device while frames are transferred into its textures; may be null.
  std::shared_ptr<IMFDXGIDeviceManager> dxgiManager;  // MF_MEDIA_ENGINE_DXGI_MANAGER
  std::shared_ptr<IMFMediaEngineNotify> callback;     // MF_MEDIA_ENGINE_CALLBACK
  DXGI_FORMAT videoOutputFormat{};                    // MF_MEDIA_ENGINE_VIDEO_OUTPUT_FORMAT
};

struct MFVideoNormalizedRect {
  float left = 0;
  float top = 0;
  float right = 1;
  float bottom = 1;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct MFARGB {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbAlpha = 0;
};

/// Plays one media source: decodes it on a thread of its own, plays its sound on the default audio
/// device and paces its pictures by that sound, or by a steady clock when there is no device. It
/// is made paused, and shows the picture of its position while paused.
///
/// Any thread may call it, and only Shutdown waits for the engine's thread. After Shutdown, every
/// call raises MF_E_SHUTDOWN. Times are in seconds from the start of the file.
class IMFMediaEngine {
 public:
  virtual ~IMFMediaEngine() = default;

  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual bool IsPaused() const = 0;
  virtual bool IsEnded() const = 0;

  virtual double GetCurrentTime() const = 0;
  /// Goes to the exact picture and sound of that time, clamped to the media. Raises
  /// invalid-argument for a time that is not finite.
  virtual void SetCurrentTime(double seconds) = 0;
  /// 0 until the metadata has loaded, or when the media does not tell.
  virtual double GetDuration() const = 0;

  virtual bool HasVideo() const = 0;
  virtual bool HasAudio() const = 0;

  /// S_OK, with its time in 100 ns units, when a picture has come due since the last S_OK;
  /// otherwise S_FALSE.
  [[nodiscard]] virtual HRESULT OnVideoStreamTick(std::int64_t& presentationTime) = 0;

  /// Converts the present picture into `target`, fitted into `destination` with its proportions
  /// kept, and fills the rest of the destination with `border`. Only the whole picture can be
  /// transferred. A failure is answered, and leaves the texture as it was or partly written.
  [[nodiscard]] virtual HRESULT TransferVideoFrame(ID3D11Texture2D& target,
                                                   const MFVideoNormalizedRect* source,
                                                   const RECT& destination,
                                                   const MFARGB* border) = 0;

  /// From 0 to 1; other values are clamped. Neither changes the clock.
  virtual void SetVolume(double volume) = 0;
  virtual double GetVolume() const = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual bool GetMuted() const = 0;

  /// Stops the engine's thread and lets go of the source. Calling it again does nothing.
  virtual void Shutdown() = 0;
};

class IMFMediaEngineEx : public IMFMediaEngine {
 public:
  /// Loads the stream anew; the events tell how that goes. `url` only names the media: nothing
  /// but `stream` is ever read. A null stream raises invalid-argument.
  virtual void SetSourceFromByteStream(std::shared_ptr<IMFByteStream> stream,
                                       const std::wstring& url) = 0;

  /// Raises TIMELINE_MARKER once, when playback moves from before this time to it or beyond; a
  /// time at or before the present position never fires. It replaces an earlier marker.
  virtual void SetTimelineMarkerTimer(double seconds) = 0;
  virtual void CancelTimelineMarkerTimer() = 0;
};

class IMFMediaEngineClassFactory {
 public:
  /// Raises MF_E_PLATFORM_NOT_INITIALIZED before the media start-up, invalid-argument without a
  /// callback and MF_E_INVALIDMEDIATYPE for an output format other than B8G8R8A8.
  std::shared_ptr<IMFMediaEngine> CreateInstance(std::uint32_t flags,
                                                 const MediaEngineAttributes& attributes) const;
};

}  // namespace VemraDX::platform
