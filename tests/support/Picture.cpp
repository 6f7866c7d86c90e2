/*
 * Holds pixels from a renderer, an image file or the screen as a Picture, and lets tests query and
 * compare them. At is the single way in which the searches and comparisons read a pixel, so they
 * all see the same channel order and treatment of alpha. Two colours are as far apart as their
 * most different channel, and the failure messages print them through the stream operators defined
 * first. Copies of a Picture share one pixel buffer.
 */
#include "support/Picture.h"

#include <algorithm>
#include <sstream>

#include "support/Programs.h"
#include "support/XServer.h"
#include "vemra/core/ImagePipeline.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/platform/base/StorageFile.h"

namespace VemraDX::platform {

std::ostream& operator<<(std::ostream& out, const Color& color) {
  // The plus signs promote the channels to int, as a byte would print as a character.
  return out << "ARGB(" << +color.A << ", " << +color.R << ", " << +color.G << ", " << +color.B
             << ")";
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.Width << " x " << rect.Height << " at (" << rect.X << ", " << rect.Y << ")";
}

std::ostream& operator<<(std::ostream& out, const SizeU& size) {
  return out << size.width << " x " << size.height;
}

}  // namespace VemraDX::platform

namespace VemraDX::test {
namespace {

// The largest difference, not the sum: (255, 10, 20, 30) and (255, 12, 20, 25) are 5 apart.
int Distance(Color a, Color b) {
  return std::max(
      {std::abs(a.A - b.A), std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

template <class Visit>
void ForEachPixel(const Picture& picture, Visit visit) {
  for (int y = 0; y < static_cast<int>(picture.Size().height); ++y) {
    for (int x = 0; x < static_cast<int>(picture.Size().width); ++x) visit(x, y, picture.At(x, y));
  }
}

}  // namespace

Picture::Picture(const PixelBuffer& source)
    : pixels(std::make_shared<PixelBuffer>(source.Size(), source.Format())) {
  // Copied in one run, which relies on both buffers having the same size, format and row layout.
  std::ranges::copy(source.Bytes(), pixels->Row(0));
}

Picture Picture::Of(DXImageRenderer& renderer, double seconds) {
  return Picture(*renderer.Render(seconds)->GetPixels());
}

Picture Picture::Read(const std::string& path, const std::string& options) {
  // The size comes out as a line of text, with the raw pixels right behind it in the same output.
  // Setting alpha gives even an opaque image four channels.
  const std::string output = Shell("convert '" + path + "' " + options +
                                   " -format '%w %h\\n' -write info:- -alpha set -depth 8 bgra:-");
  SizeU size;
  std::istringstream(output.substr(0, output.find('\n'))) >> size.width >> size.height;
  PixelBuffer pixels(size);
  const auto bytes = pixels.Bytes();
  const std::string_view straight = std::string_view(output).substr(output.find('\n') + 1);
  // Any surplus or shortage of bytes means that the size line does not describe the pixels.
  if (straight.size() != bytes.size()) throw std::runtime_error("Cannot read " + path);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned value = static_cast<std::uint8_t>(straight[i]);
    // i | 3 is the alpha byte of the same pixel: for bytes 4 to 7 it is 7.
    const unsigned alpha = static_cast<std::uint8_t>(straight[i | 3]);
    // ImageMagick gives straight alpha, so colours are multiplied here, rounding to the nearest:
    // 101 at alpha 128 becomes 51.
    bytes[i] = static_cast<std::uint8_t>(i % 4 == 3 ? value : (value * alpha + 127) / 255);
  }
  return Picture(pixels);
}

Picture Picture::OfScreen() {
  return Picture(CaptureScreen());
}

Color Picture::At(int x, int y) const {
  // As unsigned, a negative coordinate becomes huge, so one comparison covers both ends.
  if (static_cast<unsigned>(x) >= pixels->Width() || static_cast<unsigned>(y) >= pixels->Height()) {
    throw std::out_of_range("The point lies outside the picture");
  }
  const std::uint8_t* pixel = pixels->Row(y) + std::ptrdiff_t{x} * 4;
  // The fourth byte of BGR32 is not alpha, so such pixels count as opaque.
  const bool opaque = pixels->Format() == PixelFormat::BGR32;
  return {opaque ? std::uint8_t{255} : pixel[3], pixel[2], pixel[1], pixel[0]};
}

Rect Picture::BoundsOfContent(Color background, int tolerance) const {
  int left = INT32_MAX;
  int top = INT32_MAX;
  // Right and bottom lie one past the last pixel found, so 0 can only mean that none was. A lone
  // pixel at (3, 4) gives a box of 1 x 1 there.
  int right = 0;
  int bottom = 0;
  ForEachPixel(*this, [&](int x, int y, Color color) {
    if (Distance(color, background) <= tolerance) return;
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  });
  if (right == 0) return {};
  return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
          static_cast<float>(bottom - top)};
}

int Picture::CountPixels(Color color, int tolerance) const {
  int count = 0;
  ForEachPixel(*this, [&](int, int, Color found) { count += Distance(found, color) <= tolerance; });
  return count;
}

void Picture::SavePng(const std::string& path) const {
  EncodeImage(*CreateImagingFactory(), IWICBitmap(pixels), GUID_ContainerFormatPng,
              OpenFileStream(path, FileAccessMode::Create));
}

::testing::AssertionResult IsNear(Color actual, Color expected, int tolerance) {
  if (Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

::testing::AssertionResult LooksLike(const Picture& actual, const Picture& expected, int tolerance,
                                     int outliers) {
  // Checked first, because expected.At would raise for points outside a smaller picture.
  if (actual.Size() != expected.Size()) {
    return ::testing::AssertionFailure() << actual.Size() << " is not " << expected.Size();
  }
  int count = 0;
  // Starting from the tolerance, only a failing pixel can become the example, and only a worse one
  // replaces it.
  int worst = tolerance;
  std::ostringstream example;
  ForEachPixel(actual, [&](int x, int y, Color color) {
    const int distance = Distance(color, expected.At(x, y));
    count += distance > tolerance;
    if (distance <= worst) return;
    worst = distance;
    example.str("");
    example << "(" << x << ", " << y << ") is " << color << ", not " << expected.At(x, y);
  });
  if (count <= outliers) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ; " << example.str();
}

}  // namespace VemraDX::test
