#include "support/MediaClaims.h"

#include <cmath>

#include "support/MediaFixtures.h"
#include "support/MediaPatches.h"

namespace VemraDX::test {
namespace {

constexpr const char* H264 = "-c:v libx264 -preset veryfast -g 30";
constexpr const char* Vp9 = "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 30";

// Eight frames of 16 x 16 pixels, which code one block each.
std::string SmallH264(const TempFolder& folder) {
  return MakeVideo(folder / "small.mp4", {.frames = 8, .size = {16, 16}, .options = H264});
}
std::string Fragmented(const TempFolder& folder) {
  return MakeVideo(folder / "fragmented.mp4",
                   {.frames = 8,
                    .size = {16, 16},
                    .options = std::string(H264) + " -movflags frag_keyframe+empty_moov"});
}
// Thirty frames that each may refer to all sixteen before them.
std::string ManyReferences(const TempFolder& folder) {
  return MakeVideo(
      folder / "references.mp4",
      {.frames = 30, .size = {16, 16}, .options = std::string(H264) + " -refs 16 -bf 0"});
}
// A thousand frames, whose bytes can back a picture of 16000 x 16000.
std::string ThousandFrames(const TempFolder& folder) {
  return MakeVideo(folder / "thousand.mp4",
                   {.frames = 1000, .size = {16, 16}, .options = std::string(H264) + " -g 1000"});
}
std::string SmallVp9(const TempFolder& folder) {
  return MakeVideo(folder / "small.webm", {.frames = 8, .size = {16, 16}, .options = Vp9});
}
// Forty seconds with sound.
std::string LongWithSound(const TempFolder& folder) {
  return MakeVideo(folder / "long.mp4", {.frames = 1000,
                                         .rate = "25",
                                         .size = {16, 16},
                                         .sound = Tone{.seconds = 40}.Source(),
                                         .options = std::string(H264) + " -c:a aac"});
}

// A recording that begins inside a group of pictures, as a cut of a broadcast may: the frames
// before the next key frame refer to pictures that are not in the file. The key frame is frame 10.
std::string CutInsideAGroup(const TempFolder& folder) {
  const std::string whole = MakeVideo(
      folder / "whole.mp4",
      {.frames = 20, .size = {3840, 2160}, .options = "-c:v libx264 -preset ultrafast -g 10"});
  const std::string cut = folder / "cut.mp4";
  Ffmpeg("-i '" + whole + "' -ss 0.1 -c copy -copyinkf '" + cut + "'");
  return cut;
}

std::string Sound(const TempFolder& folder) {
  return MakeSound(folder / "sound.wav", Tone{.seconds = 0.1}.Source());
}

template <auto Make, auto Patch, auto... Arguments>
std::string Patched(const TempFolder& folder) {
  const std::string original = Make(folder);
  const std::string path = folder / ("patched." + original.substr(original.rfind('.') + 1));
  Bytes bytes = ReadFile(original);
  Patch(bytes, Arguments...);
  WriteFile(path, bytes);
  return path;
}

void Claim8000(Bytes& bytes, bool isVp9) {
  isVp9 ? ClaimVp9Size(bytes, {8000, 8000}) : ClaimH264Size(bytes, {8000, 8000});
}
void Claim720p(Bytes& bytes, bool isVp9) {
  isVp9 ? ClaimVp9Size(bytes, {1280, 720}) : ClaimH264Size(bytes, {1280, 720});
}
// As much as the bytes of the small files can back.
void Claim4000(Bytes& bytes, bool isVp9) {
  isVp9 ? ClaimVp9Size(bytes, {4000, 4000}) : ClaimH264Size(bytes, {4000, 4000});
}
void Claim16000(Bytes& bytes, bool isVp9) {
  isVp9 ? ClaimVp9Size(bytes, {16000, 16000}) : ClaimH264Size(bytes, {16000, 16000});
}
// The largest square picture that the file's bytes can back.
void ClaimWhatTheBytesBack(Bytes& bytes) {
  const auto side =
      static_cast<std::uint32_t>(std::sqrt(16384.0 * static_cast<double>(bytes.size())));
  ClaimH264Size(bytes, {side / 16 * 16, side / 16 * 16});
}
void ClaimLongDuration(Bytes& bytes) {
  ClaimDuration(bytes, 1e15);
}

template <int Width, int Height, bool IsVp9>
std::string Large(const TempFolder& folder) {
  return MakeVideo(folder / (IsVp9 ? "large.webm" : "large.mp4"),
                   {.frames = 3,
                    .size = {Width, Height},
                    .options = IsVp9 ? "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1"
                                     : "-c:v libx264 -preset ultrafast"});
}

}  // namespace

const std::vector<ClaimFile>& ClaimFiles() {
  static const std::vector<ClaimFile> files = {
      {"H264", SmallH264, 8, {16, 16}},
      {"Vp9", SmallVp9, 8, {16, 16}},
      {"LongWithSound", LongWithSound, 1000, {16, 16}},
      {"H264In4K", Large<3840, 2160, false>, 3, {3840, 2160}},
      {"H264In8K", Large<7680, 4320, false>, 3, {7680, 4320}},
      {"Vp9In4K", Large<3840, 2160, true>, 3, {3840, 2160}},
      // Rows whose width is not a multiple of what the decoder aligns them to.
      {"H264At2704x1520", Large<2704, 1520, false>, 3, {2704, 1520}},
      {"H264In4KCutInsideAGroup", CutInsideAGroup, 10, {3840, 2160}, 10},
      {"H264Claims8000", Patched<SmallH264, Claim8000, false>},
      {"H264Claims720p", Patched<SmallH264, Claim720p, false>},
      {"Vp9Claims720p", Patched<SmallVp9, Claim720p, true>},
      {"H264Claims4000", Patched<SmallH264, Claim4000, false>},
      {"Vp9Claims4000", Patched<SmallVp9, Claim4000, true>},
      {"H264Claims16000", Patched<SmallH264, Claim16000, false>},
      {"Vp9Claims8000", Patched<SmallVp9, Claim8000, true>},
      {"Vp9Claims16000", Patched<SmallVp9, Claim16000, true>},
      {"ThousandFramesClaim16000", Patched<ThousandFrames, Claim16000, false>},
      {"ManyReferencesClaimWhatTheBytesBack", Patched<ManyReferences, ClaimWhatTheBytesBack>},
      {"Claims20MillionSamples", Patched<SmallH264, ClaimSampleCount, 20'000'000U>},
      {"Claims50MillionSamples", Patched<SmallH264, ClaimSampleCount, 50'000'000U>},
      {"Claims200MillionTimeOffsets", Patched<SmallH264, ClaimTimeOffsets, 200'000'000U>},
      {"FragmentClaims20MillionSamples",
       Patched<Fragmented, ClaimFragmentSampleCount, 20'000'000U>},
      {"SilentZeros", Patched<LongWithSound, ZeroMediaData>},
      {"WavTextsClaim4GB", Patched<Sound, ClaimTextBytes, 0xEB067631U>},
      {"DurationOf1e15Milliseconds", Patched<SmallVp9, ClaimLongDuration>},
  };
  return files;
}

void PrintTo(const ClaimFile& file, std::ostream* out) {
  *out << file.name;
}

}  // namespace VemraDX::test
