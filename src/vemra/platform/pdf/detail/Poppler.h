#pragma once

#include <memory>
#include <mutex>

#include <poppler.h>

#include "vemra/platform/base/detail/GLib.h"

namespace VemraDX::platform::detail {

inline constexpr double DipsPerPoint = 96.0 / 72;

/// Held for every call into Poppler. One lock serves all documents, because they share a FreeType
/// library that Poppler does not guard. It is recursive so that a handle can drop under it.
inline std::unique_lock<std::recursive_mutex> LockPoppler() {
  static Immortal<std::recursive_mutex> mutex;
  return std::unique_lock(*mutex);
}

inline void ReleasePopplerObject(void* object) {
  const auto guard = LockPoppler();
  g_object_unref(object);
}

struct NativePdfDocument {
  Handle<GBytes, g_bytes_unref> bytes;
  Handle<PopplerDocument, ReleasePopplerObject> handle;
};

struct NativePdfPage {
  /// The copy of the document that the page was taken from when parts of it are left out.
  Handle<PopplerDocument, ReleasePopplerObject> boundedCopy;
  Handle<PopplerPage, ReleasePopplerObject> handle;
  /// Only the paper is drawn: the content would cost more than the file can hold.
  bool contentLeftOut = false;
};

}  // namespace VemraDX::platform::detail
