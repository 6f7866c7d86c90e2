#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "vemra/platform/base/Event.h"
#include "vemra/platform/ui/SwapChainPanel.h"

namespace VemraDX::platform {

enum class PointerButton { None, Left, Right };

struct PointerEventArgs {
  Point position;               ///< In DIPs.
  PointerButton button{};       ///< The button that was pressed or released.
  std::uint64_t timestamp = 0;  ///< In microseconds.
  float wheelDelta = 0;         ///< In notches; away from the user is positive.
};

/// A window on the desktop, filled by one panel over black. The panel follows its size, is
/// collapsed while it is hidden or minimised, and is unloaded when it closes.
/// Use all windows on one UI thread.
class Window {
 public:
  /// `size` is in DIPs, of `scale` pixels each. Raises DXGI_ERROR_NOT_FOUND without a desktop.
  Window(const std::string& title, Size size, float scale = 1);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  void Content(std::shared_ptr<SwapChainPanel> panel);

  /// The latest frame of the content.
  Frame LatestFrame() const;

  void Close();
  bool IsClosed() const;

  /// Waits up to `timeout` for something to happen, then handles the input of all windows, runs
  /// the dispatcher's tasks and shows this window's latest frame.
  /// Their exceptions come out of this call.
  void ProcessEvents(std::chrono::milliseconds timeout);

  Event<const PointerEventArgs&> PointerPressed;
  Event<const PointerEventArgs&> PointerMoved;
  Event<const PointerEventArgs&> PointerReleased;
  Event<const PointerEventArgs&> PointerWheelChanged;
  /// The key's character without modifiers: U'z', U' ', U'\x1b'.
  Event<char32_t> KeyDown;

 private:
  class Native;
  std::unique_ptr<Native> native;
};

}  // namespace VemraDX::platform
