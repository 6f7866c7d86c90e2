/*
 * Builds test videos and sounds by composing ffmpeg command lines, and measures what comes back
 * after decoding. MakeVideo paints each frame's number as bars through Painter, and FrameNumber
 * reads those bars from a picture, so both sides must agree on Bits, on the bit order and on the
 * red and blue lower half. Tone::Source gives the filter text for a sound, while ChannelOf and
 * Peak examine PCM samples.
 */
#include "support/MediaFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "support/Programs.h"

namespace VemraDX::test {
namespace {

// The 5 in Painter is half of this, where the lower row turns from red to blue, so the two change
// together.
constexpr int Bits = 10;

// One pixel for each bar, in two rows, which is then blown up.
constexpr const char* Painter =
    "format=gbrp,geq=r='255*if(Y,lt(X,5),mod(floor(N/pow(2,X)),2))'"
    ":g='255*if(Y,0,mod(floor(N/pow(2,X)),2))'"
    ":b='255*if(Y,gte(X,5),mod(floor(N/pow(2,X)),2))'";

}  // namespace

std::string Ffmpeg(const std::string& arguments) {
  return Shell("ffmpeg -nostdin -v error -y " + arguments);
}

std::string Tone::Source() const {
  std::ostringstream source;
  source << "aevalsrc=";
  for (int channel = 0; channel < channels; ++channel) {
    source << (channel > 0 ? "|" : "") << amplitude << "*sin(2*PI*" << hertz << "*t)";
  }
  source << ":s=" << rate << ",atrim=duration=" << seconds;
  return source.str();
}

std::string MakeVideo(const std::string& path, const VideoRecipe& recipe) {
  std::ostringstream arguments;
  // Scaling by nearest neighbour keeps the bars hard-edged, so the middle of each has its full
  // colour.
  arguments << "-f lavfi -i \"color=s=" << Bits << "x2:r=" << recipe.rate
            << ",trim=end_frame=" << recipe.frames << "," << Painter
            << ",scale=" << recipe.size.width << ":" << recipe.size.height
            << ":flags=neighbor,setsar=1,format=gbrp\"";
  if (!recipe.sound.empty()) arguments << " -f lavfi -i \"" << recipe.sound << '"';
  if (!recipe.filters.empty()) arguments << " -vf \"" << recipe.filters << '"';
  arguments << " -pix_fmt yuv420p -threads 2 " << recipe.options << " '" << path << "'";
  Ffmpeg(arguments.str());
  return path;
}

std::string MakeSound(const std::string& path, const std::string& source,
                      const std::string& options) {
  Ffmpeg("-f lavfi -i \"" + source + "\" " + options + " '" + path + "'");
  return path;
}

int FrameNumber(const Picture& picture, const Rect& area) {
  const auto shows = [&](double x, double y, Color color) {
    // Wide enough for the colour shifts of lossy video, yet below half of 255, so no pixel passes
    // as both black and white.
    constexpr int Tolerance = 80;
    return static_cast<bool>(IsNear(picture.At(static_cast<int>(area.X + area.Width * x),
                                               static_cast<int>(area.Y + area.Height * y)),
                                    color, Tolerance));
  };
  // Without this test an all-black picture would read as frame 0.
  if (!shows(0.25, 0.75, Red) || !shows(0.75, 0.75, Blue)) return -1;
  int number = 0;
  for (int bit = 0; bit < Bits; ++bit) {
    const double x = (bit + 0.5) / Bits;
    if (shows(x, 0.25, White)) {
      number |= 1 << bit;
    } else if (!shows(x, 0.25, Black)) {
      return -1;
    }
  }
  return number;
}

int FrameNumber(const Picture& picture) {
  const SizeU size = picture.Size();
  return FrameNumber(picture,
                     {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)});
}

int FrameNumber(const PixelBuffer& pixels) {
  return FrameNumber(Picture(pixels));
}

std::vector<double> ChannelOf(std::span<const std::uint8_t> pcm, int channels, int channel) {
  std::vector<double> values;
  std::int16_t value = 0;
  // Samples are interleaved: channel 1 of 2 starts at byte 2 and steps by 4. An incomplete sample
  // at the end is left out.
  for (std::size_t at = channel * sizeof value; at + sizeof value <= pcm.size();
       at += channels * sizeof value) {
    std::memcpy(&value, &pcm[at], sizeof value);
    values.push_back(value / 32768.0);
  }
  return values;
}

double Peak(std::span<const double> values) {
  double peak = 0;
  for (const double value : values) peak = std::max(peak, std::abs(value));
  return peak;
}

}  // namespace VemraDX::test
