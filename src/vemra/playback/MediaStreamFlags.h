#pragma once

#include <cstdint>

namespace VemraDX {

/// A set of the streams of a media file: its first video stream and its first audio stream.
enum class MediaStreamFlags : std::uint32_t { None = 0, Video = 1, Audio = 2 };

constexpr MediaStreamFlags operator|(MediaStreamFlags a, MediaStreamFlags b) {
  return MediaStreamFlags{static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b)};
}

constexpr bool HasStream(MediaStreamFlags set, MediaStreamFlags stream) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(stream)) != 0;
}

}  // namespace VemraDX
