/*
 * Finds a window by title with xdotool, which waits until one exists, and sends it a
 * WM_DELETE_WINDOW message over an X connection of its own. Closing that connection on return also
 * flushes the event, which Xlib would otherwise keep in its buffer.
 */
#include "support/AskWindowToClose.h"

#include <X11/Xlib.h>

#include "support/Programs.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::test {

void AskWindowToClose(const std::string& title) {
  const ::Window window = std::stoul(Shell("xdotool search --sync --name '" + title + "'"));
  const platform::Handle<Display, XCloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) throw std::runtime_error("Cannot reach the X server");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  XSendEvent(display.get(), window, False, NoEventMask, &event);
}

}  // namespace VemraDX::test
