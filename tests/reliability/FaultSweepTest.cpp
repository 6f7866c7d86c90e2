// Every read or write of a host's stream can fail. Whichever one does, the operation either raises
// that stream's error or gives the same result as with a sound stream; the sanitizers' leak check
// covers what a failure might leave behind.

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/Picture.h"
#include "support/Programs.h"
#include "vemra/VemraDX.h"

namespace VemraDX::test {
namespace {

// Each run needs a fresh stream, since the read counter and the position of one run would
// otherwise carry over into the next.
std::shared_ptr<FailingStream> StreamFailingFrom(const std::vector<std::uint8_t>& bytes,
                                                 int firstFailure) {
  auto stream = std::make_shared<FailingStream>(bytes);
  stream->firstFailingRead = firstFailure;
  return stream;
}

// Answers how many reads the sound run made, after checking every failing run.
template <class Result>
int SweepReads(const std::vector<std::uint8_t>& bytes,
               const std::function<Result(const std::shared_ptr<FailingStream>&)>& run) {
  // The sound run yields both the result to compare with and the number of reads to sweep. If it
  // makes 5 reads, the loop below fails reads 0 to 4 in turn.
  const auto sound = StreamFailingFrom(bytes, FailingStream::Never);
  const Result expected = run(sound);
  const int reads = sound->reads;
  for (int failure = 0; failure < reads; ++failure) {
    const auto stream = StreamFailingFrom(bytes, failure);
    Result result{};
    // A raised error becomes a code here and leaves the result at its default value, so the result
    // is looked at only after S_OK.
    const HRESULT outcome = ToHResult([&] { result = run(stream); });
    if (outcome == S_OK) {
      EXPECT_EQ(result, expected) << "when read " << failure << " fails";
    } else {
      // The stream's own error has to come through unchanged; a general failure code in its place
      // does not pass.
      EXPECT_EQ(outcome, FailingStream::ReadError) << "when read " << failure << " fails";
    }
  }
  return reads;
}

// Copies the bytes out, because the picture handed in may be a temporary that is gone before the
// results are compared.
std::vector<std::uint8_t> Pixels(const Picture& picture) {
  const PixelBuffer& pixels = picture.Pixels();
  const auto bytes = pixels.Bytes();
  return {bytes.begin(), bytes.end()};
}

TEST(FaultSweep, ImageLoad) {
  const TempFolder folder;
  for (const char* file : {"image.png", "image.jpg", "image.tiff", "image.gif"}) {
    Shell("convert -size 48x32 plasma:fractal -seed 7 " + folder / file);
    // Loading, adding the layer and drawing all happen inside the run, so a read that is put off
    // until drawing is swept as well.
    const int reads = SweepReads<std::vector<std::uint8_t>>(
        ReadFile(folder / file), [](const std::shared_ptr<FailingStream>& stream) {
          const auto source = DXImageSource::CreateFromStreamAsync(stream)->Get();
          const auto renderer = DXImageRenderer::CreateInstance(48, 32);
          renderer->AddLayer(DXInstantImageLayer::CreateInstance(renderer->GetResourceTransit(),
                                                                 source, White, {0, 0, 48, 32}));
          return Pixels(Picture::Of(*renderer));
        });
    // Without reads the sweep would pass without having tried a single failure.
    EXPECT_GT(reads, 1) << file;
  }
}

TEST(FaultSweep, FrameRead) {
  static const auto setup = DXSetup::GetInstance();
  const TempFolder folder;
  // Noise that changes with each frame compresses badly, which keeps the file large enough to need
  // many reads.
  const auto bytes = ReadFile(
      MakeVideo(folder / "video.mp4",
                {.frames = 90, .filters = "noise=alls=40:allf=t", .sound = Tone{}.Source()}));
  const int reads =
      SweepReads<std::vector<int>>(bytes, [](const std::shared_ptr<FailingStream>& stream) {
        const auto video =
            MediaReader::CreateInstance(stream, MediaStreamFlags::Video)->CreateVideoStreamReader();
        // Starts with a seek into the middle and then reads on to the end, so both ways of reading
        // are swept. A frame that is skipped or repeated after a failure changes the list of
        // numbers.
        std::vector<int> numbers{FrameNumber(*video->ReadFrameAtSeconds(1.4)->Sample().Pixels())};
        while (const auto frame = video->ReadFrame()) {
          numbers.push_back(FrameNumber(*frame->Sample().Pixels()));
        }
        return numbers;
      });
  EXPECT_GT(reads, 5);
}

TEST(FaultSweep, ImageSave) {
  const auto renderer = DXImageRenderer::CreateInstance(40, 30);
  renderer->AddLayer(DXInstantColorLayer::CreateInstance(
      renderer->GetResourceTransit(), {128, 10, 200, 30}, {40, 30}, {0, 0, 40, 40}));
  for (const Guid& container : {DXImageContainerFormats::Png(), DXImageContainerFormats::Jpeg(),
                                DXImageContainerFormats::Bmp()}) {
    // The sound save gives the expected bytes and the number of writes to fail in turn.
    const auto sound = std::make_shared<FailingStream>();
    renderer->Save(container, sound);
    const auto expected = sound->content.Bytes();
    for (int failure = 0; failure < sound->writes; ++failure) {
      const auto stream = std::make_shared<FailingStream>();
      stream->firstFailingWrite = failure;
      // One renderer serves every save, so a failed save must also leave it fit for the next one.
      const HRESULT outcome = ToHResult([&] { renderer->Save(container, stream); });
      if (outcome == S_OK) {
        EXPECT_EQ(stream->content.Bytes(), expected) << "when write " << failure << " fails";
      } else {
        EXPECT_EQ(outcome, FailingStream::WriteError) << "when write " << failure << " fails";
      }
    }
  }
}

}  // namespace
}  // namespace VemraDX::test
