#pragma once

#include <cstdint>

#include <glib.h>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform::detail {

/// What drawing a page may cost. A small file can claim far more than its bytes hold: an image of
/// gigabytes in a twice compressed stream, or a million nested saves of the graphics state. So a
/// page may spend a fixed allowance, which real pages stay within, and more in proportion to the
/// size of its file.
struct PageBudget {
  /// Every image that is drawn counts its pixels, each time it is drawn.
  std::uint64_t pixels = 0;
  /// Content operators, in pages, forms, patterns and annotations; drawing a form counts as a
  /// hundred.
  std::uint64_t operators = 0;
  /// Saved graphics states in force at once, over all forms.
  int nesting = 0;
  /// Bytes of decoded samples that the copy of a page may hold in place of JPEG data.
  std::uint64_t samples = 0;

  static PageBudget ForFile(std::uint64_t bytes);
};

/// How to draw one page within its budget.
struct BoundedPage {
  /// A copy of the file in which the images and forms that exceed the budget are left out. Null
  /// when nothing is left out, or when all of the content is.
  Handle<GBytes, g_bytes_unref> file;
  /// Only the paper is drawn.
  bool contentLeftOut = false;
  /// The longest side, in points, of a tiling pattern's tile that the renderer draws through a
  /// picture of the tile at the drawing's scale; 0 for none. Drawn far enough into the page, that
  /// picture costs more than the drawing, and a copy with every tile drawn on its own is cheaper.
  double pictureTileSide = 0;
};

/// Walks page `index` of `file` as drawing it would, without drawing, and finds what exceeds
/// `budget`. With `allTilesApart`, the copy draws every tile of a tiling pattern on its own. Call
/// under the Poppler lock, after a document has been opened.
BoundedPage BoundPage(GBytes* file, int index, const PageBudget& budget, bool allTilesApart);

}  // namespace VemraDX::platform::detail
