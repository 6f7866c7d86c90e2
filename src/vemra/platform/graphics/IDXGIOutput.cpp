/*
 * Passes frames to whichever display is connected. The mutex guards the display and the last
 * frame, and is released before any wait for a refresh.
 */
#include "vemra/platform/graphics/IDXGIOutput.h"

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/graphics/GraphicsErrors.h"

namespace VemraDX::platform {

HRESULT IDXGIOutput::WaitForVBlank() const {
  if (const HRESULT fault = InjectedFault(Call::WaitForVBlank); Failed(fault)) return fault;
  std::unique_lock guard(mutex);
  // This copy keeps the display alive if Connect replaces it during the wait.
  const auto current = display;
  guard.unlock();
  if (!current) return DXGI_ERROR_NOT_FOUND;
  return ToHResult([&] { current->WaitForVerticalBlank(); });
}

void IDXGIOutput::Present(Frame frame) {
  std::unique_lock guard(mutex);
  const auto current = display;
  if (!current) return;
  shown = std::move(frame);
  // Under the lock, so that Connect cannot blank the old display just before this frame reaches
  // it.
  current->Show(shown);
  guard.unlock();
  current->WaitForVerticalBlank();
}

void IDXGIOutput::Connect(std::shared_ptr<IDisplay> value) {
  const std::lock_guard guard(mutex);
  // From here on `value` is the old display.
  display.swap(value);
  if (!shown.pixels) return;
  if (value) value->Show({});
  if (display) {
    display->Show(shown);
  } else {
    shown = {};
  }
}

}  // namespace VemraDX::platform
