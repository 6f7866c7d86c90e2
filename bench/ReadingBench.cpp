/*
 * Times reading all 600 frames of a generated 1080p video, pixels included, against an ffmpeg run
 * that decodes the same file to BGRA and discards the result.
 */
#include <stdexcept>

#include "Comparison.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;

constexpr int Frames = 600;

void ReadEveryFrame(const std::string& path) {
  const auto video = MediaReader::CreateInstance(OpenFileStream(path), MediaStreamFlags::Video)
                         ->CreateVideoStreamReader();
  int count = 0;
  // A frame is converted only when its pixels are used, and the baseline converts every one.
  for (; const auto frame = video->ReadFrame(); ++count) frame->Sample().Pixels();
  // A reader that stops early would look fast, so a wrong count fails the trial.
  if (count != Frames) throw std::runtime_error("Frames are missing");
}

Trial ReadFrames() {
  DXSetup::GetInstance();
  const auto folder = std::make_shared<TempFolder>();
  const std::string path = *folder / "video.mp4";
  Ffmpeg("-f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " + std::to_string(Frames) +
         " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + path);
  // Encoding happens once, before this closure exists, so neither time includes it. Capturing
  // folder keeps the TempFolder object alive between samples.
  return [folder, path] {
    return Sample{Seconds([&] { ReadEveryFrame(path); }),
                  Seconds([&] { Ffmpeg("-i " + path + " -pix_fmt bgra -f null -"); })};
  };
}

const Comparison readFrames("read_frames", 1.25, 7, ReadFrames);

}  // namespace
}  // namespace VemraDX::bench
