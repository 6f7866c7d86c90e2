/*
 * Reads videos through MediaReader and VideoStreamReader and checks which frames come back. The
 * generated pictures carry their own number, which FrameNumber reads from the pixels, so a test
 * can tell which frame arrived and not merely that one did. MakeVideo writes a file to a temporary
 * folder, Open turns a path or a byte stream into a video reader, and the tests compare numbers,
 * timestamps and pixels. For the search for the last frame, a scripted source without frames
 * records the seeks instead.
 */
#include "vemra/playback/MediaReader.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ranges>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace VemraDX::test {
namespace {

// Gives -2 for a missing frame, which matches no expected number, so a null frame fails the
// comparison instead of being dereferenced.
int NumberOf(const std::shared_ptr<VideoFrame>& frame) {
  return frame ? FrameNumber(*frame->Sample().Pixels()) : -2;
}

class MediaReaderTest : public ::testing::Test {
 protected:
  static std::shared_ptr<VideoStreamReader> Open(std::shared_ptr<IRandomAccessStream> stream) {
    return MediaReader::CreateInstance(stream, MediaStreamFlags::Video)->CreateVideoStreamReader();
  }
  static std::shared_ptr<VideoStreamReader> Open(const std::string& path) {
    return Open(OpenFileStream(path));
  }

  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
};

struct SeekCase {
  const char* name;
  const char* extension;
  const char* options;
  bool skipsFrames = false;
  SizeU size{160, 96};
};

void PrintTo(const SeekCase& seekCase, std::ostream* out) {
  *out << seekCase.name;
}

class VideoSeekTest : public MediaReaderTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(VideoSeekTest, EveryWayOfReadingGivesTheRightPicture) {
  constexpr int Frames = 100;
  constexpr double Rate = 25;
  const SeekCase& file = GetParam();
  std::vector<int> numbers(Frames);
  std::iota(numbers.begin(), numbers.end(), 0);
  // Must keep the same frames as the select filter below: n % 7 of 0 or 1, or a multiple of 11.
  // That leaves 0, 1, 7, 8, 11, 14, 15 and so on up to 98 and 99, so both ends survive.
  if (file.skipsFrames) std::erase_if(numbers, [](int n) { return n % 7 > 1 && n % 11 > 0; });
  const auto video =
      Open(MakeVideo(folder / (std::string("video.") + file.extension),
                     {.frames = Frames,
                      .rate = "25",
                      .size = file.size,
                      .filters = file.skipsFrames ? "select='lte(mod(n,7),1)+not(mod(n,11))'" : "",
                      .options = file.options}));
  EXPECT_NEAR(video->DurationSeconds(), Frames / Rate, file.skipsFrames ? 0.3 : 0.085);

  // The number is asserted first, because a null frame yields -2 and ends the test before its
  // timestamp is read. Times count from the first picture, even in files written with an offset:
  // frame 7 belongs at 7 / 25 = 0.28 s.
  for (const int number : numbers) {
    const auto frame = video->ReadFrame();
    ASSERT_EQ(NumberOf(frame), number);
    ASSERT_NEAR(frame->TimestampSeconds(), number / Rate, 0.001) << number;
  }
  EXPECT_EQ(video->ReadFrame(), nullptr);
  EXPECT_EQ(video->ReadFrame(), nullptr);

  // Around the key frames and both ends, forwards and backwards.
  for (const double at : {0.0, 23.8, 25.0, 49.2, 50.8, 99.0, 98.1, 75.0, 74.1, 61.3, 26.0, 1.2, 0.1,
                          100.0, 5000.0, -3.0}) {
    // min returns the first of equal candidates, so reversing the list settles ties for the later
    // frame. With frames dropped, position 25 lies 3 from both 22 and 28 and must give 28.
    // Positions outside the video fall to its nearer end, 5000 to 99 and -3 to 0.
    const int nearest = std::ranges::min(numbers | std::views::reverse, {},
                                         [&](int n) { return std::abs(n - at); });
    EXPECT_EQ(NumberOf(video->ReadFrameAtSeconds(at / Rate)), nearest) << "at frame " << at;
  }
  EXPECT_EQ(NumberOf(video->ReadLastFrame()), numbers.back());
  EXPECT_EQ(NumberOf(video->ReadFrameAt(TimeSpan::max())), numbers.back());
  EXPECT_EQ(NumberOf(video->ReadFrameAt(TimeSpan::min())), 0);
}

// Scene-cut detection is off, so -g alone spaces the key frames, and runs of three B-frames are
// fixed, so frames are stored in another order than they are shown. The seek positions in the test
// lie around the key frames that -g 25 puts at 25, 50 and 75.
#define X264 "-c:v libx264 -preset veryfast -sc_threshold 0 -bf 3 -b_strategy 0 "
// The cases differ in what a seek can lean on. With -g 1000 the 100 frames have a single key
// frame, so a seek has to decode from the start; the offsets move the file's clock away from 0; a
// bare H.264 stream brings no index.
const SeekCase SeekCases[] = {
    {"BFrames", "mp4", X264 "-g 25"},
    {"OneKeyFrame", "mp4", X264 "-g 1000"},
    {"OpenGroups", "mp4", X264 "-g 25 -x264-params open-gop=1"},
    {"VariableRate", "mp4", X264 "-g 8 -fps_mode vfr", true},
    {"LateStart", "mov", X264 "-g 25 -output_ts_offset 7"},
    {"LateMatroska", "mkv", X264 "-g 25 -output_ts_offset 2 -fps_mode vfr", true},
    {"Fragments", "mp4", X264 "-g 25 -movflags frag_keyframe+empty_moov"},
    {"TransportStream", "ts", X264 "-g 50"},
    {"ProgramStream",
     "mpg",
     "-c:v mpeg2video -bf 2 -g 12 -q:v 2 -sc_threshold 1e9",
     false,
     {640, 368}},
    {"TinyFramesInProgramStream", "mpg", "-c:v mpeg1video -bf 2 -g 12 -q:v 4"},
    {"Avi", "avi", "-c:v mpeg4 -bf 2 -g 25 -q:v 3"},
    {"H264InAvi", "avi", X264 "-g 25"},
    {"WebMWithoutIndexOrDuration", "webm", "-c:v libvpx -deadline realtime -g 25 -live 1"},
    {"NoContainer", "h264", X264 "-g 25"},
};
#undef X264
INSTANTIATE_TEST_SUITE_P(Files, VideoSeekTest, ::testing::ValuesIn(SeekCases),
                         ::testing::PrintToStringParamName());

// Frames are 50 ms apart, so 525 ms lies midway between 10 and 11 and goes to 11; one tick less
// gives 10. Either way 11 has been read, so the next read, through whichever reader, gives 12.
TEST_F(MediaReaderTest, StreamReadersShareOnePositionAndTiesGoToTheLaterFrame) {
  const auto media =
      MediaReader::CreateInstance(OpenFileStream(MakeVideo(folder / "video.mp4", {.rate = "20"})),
                                  MediaStreamFlags::Video | MediaStreamFlags::Audio);
  const auto one = media->CreateVideoStreamReader();
  const auto other = media->CreateVideoStreamReader();
  EXPECT_EQ(media->Duration(), 3s);
  EXPECT_EQ(one->FrameRate(), 20);

  EXPECT_EQ(NumberOf(one->ReadFrameAtAsync(525ms)->Get()), 11);
  EXPECT_EQ(NumberOf(other->ReadFrameAsync()->Get()), 12);
  // Frame 11 had to be read to know that 10 is nearer.
  EXPECT_EQ(NumberOf(one->ReadFrameAt(525ms - TimeSpan(1))), 10);
  EXPECT_EQ(NumberOf(other->ReadFrame()), 12);
  // A plain seek goes back to a key frame and does not decode up to the position, unlike
  // ReadFrameAt: 2.9 s is frame 58, but the next read gives 30.
  other->SeekSeconds(2.9);
  EXPECT_EQ(NumberOf(one->ReadFrame()), 30) << "the key frame before the position";

  EXPECT_RAISES(E_INVALIDARG, one->SeekSeconds(1e300));
  EXPECT_RAISES(E_INVALIDARG, one->ReadFrameAtSecondsAsync(std::nan(""))->Get());
}

TEST_F(MediaReaderTest, ColoursAndRotationAreAsFFmpegShowsThem) {
  const std::string bt709 = "-vf scale=out_color_matrix=bt709 -colorspace bt709 ";
  // Sizes that are no multiple of 16 make the codec pad the picture, and the padding must not
  // show. The 155x97 case is png because H.264 in yuv420p needs even sides.
  const struct {
    std::string encoding;
    int rotation = 0;
    std::string size = "160x96";
  } cases[] = {
      {"-pix_fmt yuv420p -colorspace smpte170m"},
      {bt709 + "-pix_fmt yuv420p"},
      {bt709 + "-pix_fmt yuv420p10le"},
      {"-pix_fmt yuvj420p"},
      {"-c:v libvpx-vp9 -deadline realtime -vf scale=out_range=pc -color_range pc -pix_fmt "
       "yuv420p"},
      {"-pix_fmt yuv420p", 90},
      {"-pix_fmt yuv420p", 180},
      {"-pix_fmt yuv420p", 270, "170x98"},
      {"-pix_fmt yuv420p", 0, "154x98"},
      {"-c:v png -vf format=rgba,colorchannelmixer=aa=0.5", 0, "155x97"},
  };
  for (const auto& [encoding, rotation, size] : cases) {
    SCOPED_TRACE(encoding + " " + size + " turned " + std::to_string(rotation));
    const std::string plain = folder / "plain.mp4";
    const std::string path = rotation == 0 ? plain : folder / "turned.mp4";
    Ffmpeg("-f lavfi -i testsrc=d=0.04:s=" + size + " " + encoding + " " + plain);
    // Copying the stream changes the metadata alone: the stored pixels stay as they were, and the
    // reader itself has to turn them. FFmpeg applies the same tag when it writes the expected
    // picture.
    if (rotation != 0) {
      Ffmpeg("-i " + plain + " -c copy -metadata:s:v rotate=" + std::to_string(rotation) + " " +
             path);
    }
    Ffmpeg("-i " + path + " -pix_fmt bgra -f image2 -c:v bmp " + folder / "expected.bmp");
    const Picture expected = Picture::Read(folder / "expected.bmp", "-alpha off");

    const auto video = Open(path);
    EXPECT_EQ((SizeU{video->Width(), video->Height()}), expected.Size());
    EXPECT_EQ(video->Width() < video->Height(), rotation % 180 != 0);
    EXPECT_TRUE(LooksLike(Picture(*video->ReadFrame()->Sample().Pixels()), expected, 3));
  }
}

TEST_F(MediaReaderTest, FramesOutliveTheirReaderAndAreSavedInEveryContainer) {
  // The reader is a temporary that is released at the end of this statement, so what follows works
  // on the frame alone. At 30 frames a second, 1.4 s is frame 42.
  const auto frame =
      Open(MakeVideo(folder / "video.mp4", {.size = {150, 90}}))->ReadFrameAt(1400ms);
  const std::pair<Guid, const char*> containers[] = {{GUID_ContainerFormatBmp, "bmp"},
                                                     {GUID_ContainerFormatJpeg, "jpg"},
                                                     {GUID_ContainerFormatPng, "png"},
                                                     {GUID_ContainerFormatTiff, "tif"}};
  for (const auto& [container, extension] : containers) {
    SCOPED_TRACE(extension);
    const std::string whole = folder / "whole." + extension,
                      scaled = folder / "scaled." + extension;
    WhenAll({frame->SaveImageAsync(container, OpenFileStream(whole, FileAccessMode::Create)),
             frame->SaveScaledImageAsync(100, 200, container,
                                         OpenFileStream(scaled, FileAccessMode::Create))});
    EXPECT_EQ(FrameNumber(Picture::Read(whole)), 42);
    if (container != GUID_ContainerFormatJpeg) {
      EXPECT_TRUE(LooksLike(Picture::Read(whole), Picture(*frame->Sample().Pixels())));
    }
    EXPECT_EQ(Picture::Read(scaled).Size(), (SizeU{100, 200}));
    EXPECT_EQ(FrameNumber(Picture::Read(scaled)), 42);
  }

  const auto full = std::make_shared<FailingStream>();
  full->firstFailingWrite = 0;
  EXPECT_RAISES(FailingStream::WriteError, frame->SaveImage(GUID_ContainerFormatPng, full));
  EXPECT_RAISES(WINCODEC_ERR_COMPONENTNOTFOUND, frame->SaveImageAsync(NewGuid(), full)->Get());
  EXPECT_RAISES(E_INVALIDARG, frame->SaveScaledImage(0, 5, GUID_ContainerFormatPng, full));
  EXPECT_RAISES(E_INVALIDARG, frame->SaveImage(GUID_ContainerFormatPng, nullptr));
}

// Asking for video that is not there does not fail the opening; the error comes when a video
// reader is created.
TEST_F(MediaReaderTest, AFileWithoutVideoOpensButHasNoVideoReader) {
  const auto media = MediaReader::CreateInstance(OpenFileStream(MakeSound(folder / "tone.wav")),
                                                 MediaStreamFlags::Video);
  EXPECT_EQ(media->DurationSeconds(), 1);
  EXPECT_RAISES(MF_E_INVALIDSTREAMNUMBER, media->CreateVideoStreamReader());
  EXPECT_RAISES(E_INVALIDARG, MediaReader::CreateInstance(nullptr, MediaStreamFlags::Video));
}

TEST_F(MediaReaderTest, ACutOffFileEndsWithItsLastWholeFrame) {
  // With faststart the index comes first and survives the cut, so the file still claims 300 frames
  // but holds about two thirds of them. Without B-frames the frames are stored in the order shown,
  // so the last whole one is also the last in time.
  auto bytes = ReadFile(MakeVideo(folder / "video.mp4",
                                  {.frames = 300, .options = "-bf 0 -g 30 -movflags faststart"}));
  bytes.resize(bytes.size() * 2 / 3);
  const auto video = Open(std::make_shared<InMemoryRandomAccessStream>(bytes));
  int count = 0;
  while (video->ReadFrame()) ++count;
  ASSERT_GT(count, 60);
  ASSERT_LT(count, 240);
  // If 200 frames are left, the last is number 199, at 199 / 30 = 6.633 s. A position of 9 s,
  // inside the claimed 10 s but past the cut, must give the same frame.
  EXPECT_EQ(video->ReadLastFrame()->Timestamp(), TimeSpan(1s) * (count - 1) / 30);
  EXPECT_EQ(video->ReadFrameAt(9s)->Timestamp(), TimeSpan(1s) * (count - 1) / 30);
  EXPECT_EQ(NumberOf(video->ReadFrameAt(1500ms)), 45);
}

TEST_F(MediaReaderTest, DamagedPacketsAreSkipped) {
  auto bytes = ReadFile(MakeVideo(folder / "video.mp4", {.frames = 300}));
  std::fill_n(bytes.begin() + bytes.size() / 3, 500, 0xFF);
  const auto video = Open(std::make_shared<InMemoryRandomAccessStream>(bytes));
  std::vector<int> numbers;
  while (const auto frame = video->ReadFrame()) numbers.push_back(NumberOf(frame));
  EXPECT_LT(numbers.size(), 300U);
  EXPECT_GT(numbers.size(), 240U);
  EXPECT_EQ(numbers.back(), 299);
}

// The files that make the search for the last frame step back, or give up, are hard to come by.
class ScriptedReader final : public IMFSourceReader {
 public:
  bool HasVideo() const override { return true; }
  bool HasAudio() const override { return false; }
  void SelectVideo() override {}
  void SelectAudio(std::optional<PcmFormat>) override {}
  VideoMediaType GetVideoType() const override { return {{16, 16}, rate}; }
  PcmFormat GetAudioType() const override { return {}; }
  TimeSpan GetDuration() const override { return {}; }
  void SetCurrentPosition(TimeSpan position) override { seeks.push_back(position); }
  // Without a frame at any position, the search has to keep stepping back until it reaches 0 or
  // gives up.
  std::shared_ptr<const VideoSample> ReadVideoSample() override { return nullptr; }
  std::optional<AudioSample> ReadAudioSample() override { return std::nullopt; }

  MFRatio rate{10, 1};
  std::vector<TimeSpan> seeks;
};

TEST_F(MediaReaderTest, TheSearchForTheLastFrameStepsBackByFramesAndAlwaysEnds) {
  const auto source = std::make_shared<ScriptedReader>();
  EXPECT_EQ(VideoStreamReader::CreateInstance(source, 250ms)->ReadFrameAt(1s), nullptr);
  // At 10 frames a second a step is 100 ms. The search tries the position, then the given length
  // of 250 ms, then 150 and 50, and stops at 0 rather than going to -50.
  EXPECT_EQ(source->seeks, (std::vector<TimeSpan>{1s, 250ms, 150ms, 50ms, 0ms}));
  source->seeks.clear();
  EXPECT_EQ(VideoStreamReader::CreateInstance(source, TimeSpan::max())->ReadLastFrame(), nullptr);
  EXPECT_LT(source->seeks.size(), 80U) << "the steps grow after some frames";
  EXPECT_EQ(source->seeks.back(), 0s);

  // None of these rates gives a usable step: a denominator of 0, a numerator of 0, and a frame
  // shorter than the 100 ns that a TimeSpan counts in. The search must fail instead of repeating
  // one position.
  for (const MFRatio rate : {MFRatio{30, 0}, MFRatio{0, 1}, MFRatio{10'000'001, 1}}) {
    source->rate = rate;
    EXPECT_RAISES(E_FAIL, VideoStreamReader::CreateInstance(source, 1s)->ReadLastFrame());
  }
}

}  // namespace
}  // namespace VemraDX::test
