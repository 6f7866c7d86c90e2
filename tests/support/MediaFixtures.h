#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/Picture.h"

// Videos and sounds that ffmpeg makes when a test runs. A path's extension picks the container.
namespace VemraDX::test {

/// An ffmpeg source of a sine tone, for MakeSound and VideoRecipe::sound.
struct Tone {
  double seconds = 1;
  double hertz = 440;
  double amplitude = 0.5;
  int rate = 48000;
  int channels = 2;

  std::string Source() const;
};

/// A video in which every frame shows its own number, from 0 to 1023. The number is ten upright
/// bars across the top half, white for a set bit and black otherwise, with the lowest bit on the
/// left. The bottom half is red on the left and blue on the right.
struct VideoRecipe {
  int frames = 60;
  std::string rate = "30";
  SizeU size{160, 96};
  /// Applied after the numbers are painted, such as "select='mod(n,3)'".
  std::string filters;
  /// An ffmpeg audio source such as Tone{}.Source(); empty for a video without sound.
  std::string sound;
  /// Output options. The default has B-frames, and a key frame each second.
  std::string options = "-c:v libx264 -preset veryfast -bf 2 -g 30 -sc_threshold 0";
};

/// These return `path`.
std::string MakeVideo(const std::string& path, const VideoRecipe& recipe = {});
std::string MakeSound(const std::string& path, const std::string& source = Tone{}.Source(),
                      const std::string& options = "");

/// Runs ffmpeg quietly with these arguments, and gives what it wrote to standard output.
std::string Ffmpeg(const std::string& arguments);

/// The number of the frame that fills `area` of the picture, or all of it. -1 when there is none.
int FrameNumber(const Picture& picture);
int FrameNumber(const Picture& picture, const Rect& area);
int FrameNumber(const PixelBuffer& pixels);

/// One channel of 16-bit PCM, from -1 to 1.
std::vector<double> ChannelOf(std::span<const std::uint8_t> pcm, int channels, int channel = 0);
/// The largest magnitude.
double Peak(std::span<const double> values);

}  // namespace VemraDX::test
