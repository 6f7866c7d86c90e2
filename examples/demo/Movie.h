#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "demo/Layout.h"
#include "vemra/export/IDXMovieItem.h"

namespace demo {

/// One clip of a movie: layers over a video or over nothing, with the video's sound or a sound
/// file of its own.
struct ClipContent {
  double seconds = 0;
  /// Called on the export's threads.
  std::function<VemraDX::DXLayerList(const Transit&)> layers = [](const Transit&) {
    return VemraDX::DXLayerList{};
  };
  std::filesystem::path video;  ///< None when empty.
  std::filesystem::path sound;  ///< None when empty.
};

/// Writes the clips one after the other as an MP4 file, and waits until it is done.
void MakeMovie(const std::filesystem::path& path, const std::vector<ClipContent>& clips);

}  // namespace demo
