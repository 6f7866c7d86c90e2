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

/// A page as it is drawn.
struct PdfPageDrawing {
  /// The copy of the document that the page was taken from when parts of it are rewritten.
  Handle<PopplerDocument, ReleasePopplerObject> boundedCopy;
  Handle<PopplerPage, ReleasePopplerObject> handle;
  /// Only the paper is drawn: the content would cost more than the file can hold.
  bool contentLeftOut = false;
};

struct NativePdfPage : PdfPageDrawing {
  /// The longest side in points of a tile that the renderer draws through a picture of it.
  double pictureTileSide = 0;
  /// The page with each tile drawn on its own, for scales at which a picture of a tile would
  /// cost more than drawing the tiles; only when `pictureTileSide` is not 0.
  PdfPageDrawing tilesApart;
};

}  // namespace VemraDX::platform::detail
