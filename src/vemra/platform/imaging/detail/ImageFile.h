#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vemra/platform/base/Streams.h"

namespace VemraDX::platform::detail {

struct Codec;

/// The bytes of an image file, made ready for its codec.
struct ImageFile {
  const Codec* codec = nullptr;  ///< What decodes it.
  /// The content, with the orientation set to upright so that the codec turns nothing.
  std::vector<std::uint8_t> bytes;
  std::wstring_view orientationPath;
  std::optional<std::uint16_t> orientation;
  /// Whether the codec will hand over premultiplied colours instead of straight ones.
  bool isPremultiplied = false;
  /// The most that a file of this length can describe.
  std::uint64_t maxPixels = UINT64_MAX;
  /// Whether the codec reports success also when the data ends before the last row.
  bool needsEveryRow = false;
};

/// Reads the whole stream. Raises when it is of no known format, or visibly cut off: the codecs
/// would fill in what is missing and report success.
ImageFile ReadImageFile(IRandomAccessStream& stream);

}  // namespace VemraDX::platform::detail
