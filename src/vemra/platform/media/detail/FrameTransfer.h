#pragma once

#include "vemra/platform/media/IMFMediaEngine.h"
#include "vemra/platform/media/IMFSample.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform::detail {

/// Converts `picture` into the `destination` rectangle of `target`, scaled to fit with its display
/// proportions kept and centred, and fills the rest of that rectangle with `border`. A picture
/// that fills the whole target is converted straight into it. Raises invalid-argument for a
/// rectangle that is empty or reaches outside the target.
void TransferPicture(const VideoSample& picture, MFRatio pixelAspect, PixelBuffer& target,
                     const RECT& destination, MFARGB border);

}  // namespace VemraDX::platform::detail
