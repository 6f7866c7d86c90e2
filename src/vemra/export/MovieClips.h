#pragma once

#include "vemra/export/DXImageRenderer.h"
#include "vemra/export/IDXMovieItem.h"
#include "vemra/export/MediaWriter.h"

namespace VemraDX {

/// What every clip of one export is written with.
struct MovieContext {
  MediaWriter& writer;
  DXImageRenderer& renderer;
  MovieProgressReporter reporter;
  CancellationToken token;
};

/// Writes one clip after those before it: its layers over its video, if any, and its sound, if the
/// movie has any. The clip's layers are gone from the renderer afterwards, also after a failure. A
/// layer that fails to release fails the clip, unless the clip had already failed.
void WriteClip(const std::shared_ptr<IDXMovieItem>& item, const MovieContext& movie);

/// The clip's length in frames, from its times.
std::int64_t ClipFrames(IDXMovieItem& item, std::int64_t frameDuration);

}  // namespace VemraDX
