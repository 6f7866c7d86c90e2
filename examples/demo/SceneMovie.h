#pragma once

#include <filesystem>
#include <memory>

#include "demo/Media.h"
#include "vemra/ink/IInkObjectDataSet.h"

namespace demo {

/// Writes a movie of the scene's content: the picture with the ink drawn on it and the tones, the
/// video with its sound, and a closing title. `quick` makes it shorter.
void WriteSceneMovie(const std::filesystem::path& path, const Media& media,
                     const std::shared_ptr<VemraDX::IInkObjectDataSet>& pictureInk, bool quick);

}  // namespace demo
