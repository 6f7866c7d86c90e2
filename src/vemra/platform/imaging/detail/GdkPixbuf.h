#pragma once

#include <mutex>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "vemra/platform/base/detail/GLib.h"

namespace VemraDX::platform::detail {

/// Call it before using the image codecs. It keeps them from printing, and has their table built
/// under a lock that the thread sanitizer can see, which GLib's own is not.
inline void PrepareGdkPixbuf() {
  static std::once_flag once;
  std::call_once(once, [] {
    SilenceLogDomain("GdkPixbuf");
    g_slist_free(gdk_pixbuf_get_formats());
  });
}

}  // namespace VemraDX::platform::detail
