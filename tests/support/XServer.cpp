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

void DestroyImage(XImage* image) {
  image->f.destroy_image(image);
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
  if (!image || image->bits_per_pixel != 32) throw std::runtime_error("Cannot read the screen");
  std::memcpy(pixels.Row(0), image->data, pixels.Bytes().size());
  return pixels;
}

void AskWindowToClose(const std::string& title) {
  const ::Window window = std::stoul(Shell("xdotool search --sync --name '" + title + "'"));
  const auto display = Connect();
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
