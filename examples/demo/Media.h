#pragma once

#include <filesystem>

namespace demo {

/// The files that the scene plays.
struct Media {
  std::filesystem::path picture;
  std::filesystem::path document;
  std::filesystem::path sound;
  std::filesystem::path video;
};

/// Makes them in `folder`, which is created when missing.
Media MakeMedia(const std::filesystem::path& folder);

}  // namespace demo
