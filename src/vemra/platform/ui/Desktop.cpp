#include "vemra/platform/ui/Desktop.h"

#include <cstdlib>

#include <SDL.h>

#include "vemra/platform/graphics/GraphicsErrors.h"
#include "vemra/platform/ui/detail/DesktopSession.h"
#include "vemra/platform/ui/detail/XErrorFilter.h"

namespace VemraDX::platform {
namespace {

Exception NoDesktop() {
  return {DXGI_ERROR_NOT_FOUND, "There is no desktop (is DISPLAY set?)"};
}

// Left alone, SDL probes every driver, some of which print complaints, and then settles for one
// that shows nothing.
std::uint32_t ChooseVideoDriver() {
  const auto isSet = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (isSet("DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    detail::FilterLateXEvents();
    // Copying to the window's own surface is several times cheaper than software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else if (isSet("WAYLAND_DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  } else if (!isSet("SDL_VIDEODRIVER")) {
    throw NoDesktop();
  }
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  return SDL_INIT_VIDEO;
}

}  // namespace

detail::DesktopSession::DesktopSession() : video(ChooseVideoDriver(), DXGI_ERROR_NOT_FOUND) {}

Rect GetPrimaryOutputBounds() {
  const detail::DesktopSession session;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    throw detail::SdlFailure(DXGI_ERROR_NOT_FOUND, "Cannot find the first screen");
  }
  return {static_cast<float>(bounds.x), static_cast<float>(bounds.y), static_cast<float>(bounds.w),
          static_cast<float>(bounds.h)};
}

}  // namespace VemraDX::platform
