// Any bytes as a media file: opened, and its frames read in order, at a time and at the end.

#include "FuzzSupport.h"

using namespace VemraDX;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto setup = DXSetup::GetInstance();
  fuzz::Expect([&] {
    const auto media = MediaReader::CreateInstance(
        fuzz::StreamOf({data, size}), MediaStreamFlags::Video | MediaStreamFlags::Audio);
    (void)media->DurationSeconds();
    const auto video = media->CreateVideoStreamReader();
    for (int frame = 0; frame < 8 && video->ReadFrame(); ++frame) {
    }
    fuzz::Expect([&] { (void)video->ReadFrameAtSeconds(0.5); });
    fuzz::Expect([&] { (void)video->ReadLastFrame(); });
  });
  return 0;
}
