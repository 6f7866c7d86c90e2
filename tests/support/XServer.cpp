/*
 * Captures the screen, asks a window to close and provokes errors for destroyed windows. Each
 * function opens a connection of its own and closes it on return, so none of them needs the
 * connection of the program that it acts on.
 */
#include "support/XServer.h"

#include <X11/Xlib.h>

#include <cstring>

#include "support/Programs.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::test {
namespace {

using namespace platform;

Handle<Display, XCloseDisplay> Connect() {
  Handle<Display, XCloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) throw std::runtime_error("Cannot reach the X server");
  return display;
}

// XDestroyImage is a macro and cannot be a template argument, so this function does its work for
// Handle.
void DestroyImage(XImage* image) {
  image->f.destroy_image(image);
}

XClientMessageEvent CloseRequest(Display* display, ::Window window) {
  XClientMessageEvent message{};
  message.type = ClientMessage;
  message.window = window;
  message.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.format = 32;
  message.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  return message;
}

}  // namespace

PixelBuffer CaptureScreen() {
  const auto display = Connect();
  PixelBuffer pixels({static_cast<std::uint32_t>(XDisplayWidth(display.get(), 0)),
                      static_cast<std::uint32_t>(XDisplayHeight(display.get(), 0))},
                     PixelFormat::BGR32);
  const Handle<XImage, DestroyImage> image(
      XGetImage(display.get(), XDefaultRootWindow(display.get()), 0, 0, pixels.Width(),
                pixels.Height(), ~0UL, ZPixmap));
  // The copy below takes all rows as one block, which fits only pixels of 4 bytes.
  if (!image || image->bits_per_pixel != 32) throw std::runtime_error("Cannot read the screen");
  std::memcpy(pixels.Row(0), image->data, pixels.Bytes().size());
  return pixels;
}

void AskWindowToClose(const std::string& title) {
  // With --sync, xdotool waits until such a window exists, so this may be called before it has
  // appeared.
  const ::Window window = std::stoul(Shell("xdotool search --sync --name '" + title + "'"));
  const auto display = Connect();
  XEvent event{.xclient = CloseRequest(display.get(), window)};
  // With an empty event mask, the server delivers the event to the client that made the window.
  XSendEvent(display.get(), window, False, NoEventMask, &event);
}

void UseAGoneWindow(GoneWindowUse use) {
  const auto display = Connect();
  const ::Window window =
      XCreateSimpleWindow(display.get(), XDefaultRootWindow(display.get()), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display.get(), window);
  if (use == GoneWindowUse::SendAnEvent) {
    XEvent event{.xclient = CloseRequest(display.get(), window)};
    XSendEvent(display.get(), window, False, NoEventMask, &event);
  } else {
    XMapWindow(display.get(), window);
  }
  // Errors arrive later than the requests that cause them, so this waits until the server has
  // handled them all.
  XSync(display.get(), False);
}

}  // namespace VemraDX::test
