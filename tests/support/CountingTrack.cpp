/*
 * Builds a WAV track whose sample values encode their frame number, then checks recordings against
 * it. The constructor writes raw samples, has sox wrap them as WAV and keeps the bytes. The checks
 * recompute the same levels from a running frame count and treat 0 as silence, so the generator
 * and the checks must share one level formula.
 */
#include "support/CountingTrack.h"

#include <algorithm>
#include <cmath>

#include "support/SoundServer.h"

namespace VemraDX::test {
namespace {

// The server may round when it mixes many channels down to two.
constexpr int Tolerance = 4;

// Eight frames in a row share a level: frame 800 gives 200 and frame 840 gives 205, a difference
// just past the tolerance.
int LevelAt(std::size_t frame) {
  return 100 + static_cast<int>(frame / 8);
}

std::size_t FrameAt(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * SoundServer::Rate));
}

std::size_t CountSound(std::span<const std::int16_t> recording) {
  return recording.size() - static_cast<std::size_t>(std::ranges::count(recording, 0));
}

}  // namespace

CountingTrack::CountingTrack(double seconds, int channels, int bitsPerSample)
    : frames(FrameAt(seconds)) {
  const TempFolder folder;
  std::vector<std::int16_t> levels(frames * channels);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Dividing by the channel count gives all channels of a frame the same level.
    levels[i] = static_cast<std::int16_t>(LevelAt(i / channels));
  }
  WriteFile(folder / "in.s16",
            {reinterpret_cast<const std::uint8_t*>(levels.data()), levels.size() * 2});
  Shell("sox -r " + std::to_string(SoundServer::Rate) + " -c " + std::to_string(channels) + " " +
        folder / "in.s16" + " -b " + std::to_string(bitsPerSample) + " " + folder / "out.wav");
  wav = ReadFile(folder / "out.wav");
}

std::shared_ptr<IRandomAccessStream> CountingTrack::Stream() const {
  return std::make_shared<InMemoryRandomAccessStream>(wav);
}

bool CountingTrack::EndsIn(std::span<const std::int16_t> recording) const {
  // The trailing 0 shows that playback has run past the track, not merely reached its last level.
  // The empty check must come first, as `back` and `max` need an element.
  return !recording.empty() && recording.back() == 0 &&
         std::ranges::max(recording) >= LevelAt(frames - 1) - Tolerance;
}

::testing::AssertionResult CountingTrack::IsHeardFrom(
    double seconds, std::span<const std::int16_t> recording) const {
  std::size_t frame = FrameAt(seconds);
  for (const int level : recording) {
    if (level == 0) continue;
    if (std::abs(level - LevelAt(frame)) > Tolerance) {
      return ::testing::AssertionFailure()
             << "frame " << frame << " has level " << level << ", not " << LevelAt(frame);
    }
    ++frame;
  }
  // A skip of a few frames stays within the tolerance above, but leaves the count short here.
  if (frame == frames) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "it ends at frame " << frame << " of " << frames;
}

// Trims silence from both ends, then counts the zeros left. A recording of silence alone shrinks
// to nothing and gives 0.
std::size_t CountGaps(std::span<const std::int16_t> recording) {
  while (!recording.empty() && recording.front() == 0) recording = recording.subspan(1);
  while (!recording.empty() && recording.back() == 0) {
    recording = recording.first(recording.size() - 1);
  }
  return recording.size() - CountSound(recording);
}

}  // namespace VemraDX::test
