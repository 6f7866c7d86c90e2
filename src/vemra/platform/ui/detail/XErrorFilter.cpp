#include "vemra/platform/ui/detail/XErrorFilter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace VemraDX::platform::detail {
namespace {

XErrorHandler previous = nullptr;

int Filter(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous(display, error);
}

}  // namespace

void FilterLateXEvents() {
  static std::once_flag once;
  // Xlib hands back its default handler when none was set, so `previous` is never null.
  std::call_once(once, [] { previous = XSetErrorHandler(Filter); });
}

}  // namespace VemraDX::platform::detail
