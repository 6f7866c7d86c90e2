#include <stdexcept>

#include "Comparison.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"

namespace VemraDX::bench {
namespace {

using namespace test;

constexpr int Frames = 300;

// Opening reads the headers of every box before FFmpeg does, and decodes a first picture alone.
double OpenAndReadFirstFrame(const std::string& path) {
  return Seconds([&] {
    for (int open = 0; open < 10; ++open) {
      const auto video = MediaReader::CreateInstance(OpenFileStream(path), MediaStreamFlags::Video)
                             ->CreateVideoStreamReader();
      if (!video->ReadFrame()) throw std::runtime_error("The first frame is missing");
    }
  });
}

// A file in a fragment for each frame, over the same in one piece.
Trial OpenFragments() {
  DXSetup::GetInstance();
  const auto folder = std::make_shared<TempFolder>();
  const std::string whole = *folder / "whole.mp4", fragments = *folder / "fragments.mp4";
  const std::string source = "-f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " +
                             std::to_string(Frames) +
                             " -c:v libx264 -preset veryfast -pix_fmt yuv420p ";
  Ffmpeg(source + whole);
  Ffmpeg(source + "-movflags frag_every_frame+empty_moov " + fragments);
  return [folder, whole, fragments] {
    return Sample{OpenAndReadFirstFrame(fragments), OpenAndReadFirstFrame(whole)};
  };
}

const Comparison openFragments("open_fragments", 1.5, 5, OpenFragments);

}  // namespace
}  // namespace VemraDX::bench
