#pragma once

#include <string_view>

#include "vemra/platform/text/IDWriteTextFormat.h"
#include "vemra/platform/text/IDWriteTextLayout.h"

namespace VemraDX::platform::detail {

/// Breaks shaped text into lines and places them in the box.
///
/// PangoLayout is not used for this. It counts trailing spaces when it wraps, so a text would not
/// fit the width that it was measured to have, and it cannot space lines uniformly.
IDWriteTextLayout::Content Typeset(std::wstring_view text, const IDWriteTextFormat& format,
                                   D2D_SIZE_F box);

}  // namespace VemraDX::platform::detail
