#pragma once

#include <cstdint>

#include "vemra/export/DXImageRenderer.h"
#include "vemra/export/MovieWriters.h"
#include "vemra/layers/DXMediaSampleLayer.h"
#include "vemra/platform/media/IMFSourceReader.h"

// The pictures of one clip, on its frames task. Each frame is rendered at the movie's time,
// written, and followed by a test of the clip's flag. Failures raise.
namespace VemraDX {

void WriteFrames(IVideoWriter& writer, DXImageRenderer& renderer, std::int64_t frames,
                 const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag);

/// Shows in each frame the video's picture nearest to the frame's time in the file, counted from
/// `start`; once the video has ended, its last picture stays.
void WriteVideoFrames(IVideoWriter& writer, DXImageRenderer& renderer, DXMediaSampleLayer& layer,
                      std::int64_t frames, IMFSourceReader& reader, std::int64_t start,
                      const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag);

}  // namespace VemraDX
