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
  Handle<PopplerDocument, ReleasePopplerObject> handle;
};

struct NativePdfPage {
  Handle<PopplerPage, ReleasePopplerObject> handle;
};

}  // namespace VemraDX::platform::detail
