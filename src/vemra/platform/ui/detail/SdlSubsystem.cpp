#include "vemra/platform/ui/detail/SdlSubsystem.h"

#include <mutex>

#include <SDL.h>

namespace VemraDX::platform::detail {
namespace {
// SDL counts the users of a subsystem, but not atomically.
std::mutex initMutex;
}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flag, HRESULT whenUnavailable) : flag(flag) {
  const std::lock_guard guard(initMutex);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Signals are the host's.
  if (SDL_InitSubSystem(flag) != 0) throw SdlFailure(whenUnavailable, "Cannot start SDL");
}

SdlSubsystem::~SdlSubsystem() {
  const std::lock_guard guard(initMutex);
  SDL_QuitSubSystem(flag);
}

Exception SdlFailure(HRESULT code, std::string_view action) {
  return {code, std::string(action) + ": " + SDL_GetError()};
}

}  // namespace VemraDX::platform::detail
