#include "vemra/platform/audio/detail/AudioDevice.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <mutex>
#include <optional>

#include <SDL.h>

#include "vemra/platform/audio/AudioErrors.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/base/ThreadPool.h"
#include "vemra/platform/ui/detail/SdlSubsystem.h"

namespace VemraDX::platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Looking for a device walks through every driver, and a playing layer asks on each frame.
constexpr std::chrono::milliseconds RetryInterval{500};

struct Attempts {
  struct Failure {
    Exception reason;
    Clock::time_point time;
  };

  std::mutex mutex;  // Also keeps two threads from being given the same SDL device number.
  std::optional<Failure> lastRender;
  std::optional<Failure> lastCapture;
};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA explains every missing sound card on stderr. It is only there when SDL was built with it.
void SilenceAlsa() {
  if (void* setHandler = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")) {
    reinterpret_cast<int (*)(decltype(&IgnoreAlsaError))>(setHandler)(IgnoreAlsaError);
  }
}

// Between 10 and 25 ms at the usual rates.
Uint16 FramesPerPeriod(std::uint32_t samplesPerSecond) {
  return static_cast<Uint16>(std::min(std::bit_floor(samplesPerSecond / 40), 2048U));
}

template <class T>
void ReleaseOnThreadPool(std::shared_ptr<T> object) noexcept {
  try {
    RunOnThreadPool([object = std::move(object)] {});
  } catch (const std::exception&) {
    // No thread could be had, and the object has been released here instead.
  }
}

}  // namespace

class AudioDevice::Stream {
 public:
  explicit Stream(std::shared_ptr<IAudioDeviceClient> client) : client(std::move(client)) {}
  ~Stream() {
    if (id != 0) SDL_CloseAudioDevice(id);
  }

  void Open(AudioFlow flow, std::uint32_t samplesPerSecond, std::uint16_t channels) {
    SilenceAlsa();
    subsystem.emplace(SDL_INIT_AUDIO, AUDCLNT_E_ENDPOINT_CREATE_FAILED);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(samplesPerSecond);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = FramesPerPeriod(samplesPerSecond);
    wanted.userdata = this;
    wanted.callback = [](void* self, Uint8* bytes, int size) {
      static_cast<Stream*>(self)->OnPeriod({reinterpret_cast<float*>(bytes), size / sizeof(float)});
    };
    id = SDL_OpenAudioDevice(nullptr, flow == AudioFlow::Capture, &wanted, nullptr, 0);
    if (id == 0) {
      throw SdlFailure(AUDCLNT_E_ENDPOINT_CREATE_FAILED, "Cannot open the default audio device");
    }
    SDL_PauseAudioDevice(id, 0);
  }

  bool IsLost() const { return lost; }
  /// Stops asking for the status: closing looks like a loss, and SDL reuses the number at once.
  void BeginClosing() { closing = true; }

 private:
  void OnPeriod(std::span<float> samples) {
    // SDL goes on calling after the device has gone, and only its status tells.
    if (!closing && SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
      return client->Process(samples);
    std::ranges::fill(samples, 0.0F);
    if (!closing && !lost.exchange(true)) client->OnDeviceLost();
  }

  const std::shared_ptr<IAudioDeviceClient> client;
  // Let go with the last stream, so that the next one chooses among the drivers afresh.
  std::optional<SdlSubsystem> subsystem;
  std::atomic<SDL_AudioDeviceID> id{0};
  std::atomic<bool> closing{false};
  std::atomic<bool> lost{false};
};

AudioDevice::AudioDevice(AudioFlow flow, std::uint32_t samplesPerSecond, std::uint16_t channels,
                         std::shared_ptr<IAudioDeviceClient> client) {
  ThrowIfFaultInjected(Call::OpenAudioDevice);
  static Immortal<Attempts> attempts;
  const std::lock_guard guard(attempts->mutex);
  auto& failure = flow == AudioFlow::Render ? attempts->lastRender : attempts->lastCapture;
  if (failure && Clock::now() - failure->time < RetryInterval) throw Exception(failure->reason);

  stream = std::make_shared<Stream>(std::move(client));
  try {
    stream->Open(flow, samplesPerSecond, channels);
  } catch (const Exception& reason) {
    failure = {reason, Clock::now()};
    ReleaseOnThreadPool(std::move(stream));
    throw;
  }
}

AudioDevice::~AudioDevice() {
  stream->BeginClosing();
  ReleaseOnThreadPool(std::move(stream));
}

bool AudioDevice::IsLost() const {
  return stream->IsLost();
}

void ForgetThreadAudioState() {
  // SDL keeps its error text per thread, and frees it by itself only on threads that it made.
  SDL_TLSCleanup();
}

}  // namespace VemraDX::platform::detail
