#pragma once

#include <memory>
#include <mutex>

#include "vemra/platform/base/Error.h"
#include "vemra/platform/ui/IDisplay.h"

namespace VemraDX::platform {

/// A device's link to the display that shows its swap chain. Any thread.
class IDXGIOutput {
 public:
  /// Blocks until the display's next refresh. Fails at once while no display is connected.
  [[nodiscard]] HRESULT WaitForVBlank() const;

  /// Hands the frame to the display and waits for its next refresh.
  void Present(Frame frame);

  /// Changes the display. What the old one showed moves to the new one; null drops it.
  void Connect(std::shared_ptr<IDisplay> value);

 private:
  mutable std::mutex mutex;
  std::shared_ptr<IDisplay> display;
  Frame shown;
};

}  // namespace VemraDX::platform
