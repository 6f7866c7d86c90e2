/*
 * Makes a clip's pictures one at a time: renders the layers at the writer's current time, writes
 * the bitmap, which moves that time on, then tests for cancellation. For a clip with video,
 * PictureChooser walks the reader forward, holding the pictures on either side of the wanted time,
 * and the nearer one is put in the sample layer before rendering. The reader is not moved back
 * here, so the wanted times must not fall.
 */
#include "vemra/export/MovieFrames.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {
namespace {

using Picture = std::shared_ptr<const VideoSample>;

void WriteOneFrame(IVideoWriter& writer, DXImageRenderer& renderer,
                   const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag) {
  const auto bitmap = renderer.Render(TimeSpanToSeconds(TimeSpan{writer.VideoTime()}));
  ThrowIfFailed(writer.WriteFrame(*bitmap, reporter), "Cannot write the movie's picture");
  ThrowIfCancelled(cancelFlag);
}

// The decoded pictures around the time of the frame being made.
class PictureChooser {
 public:
  // Reads the first picture at once, so a video without pictures counts as ended from the start.
  explicit PictureChooser(IMFSourceReader& reader) : reader(reader) { Read(); }

  bool HasEnded() const { return ended; }

  /// Reads on until the current picture is not before `target`, or the video ends.
  void MoveTo(std::int64_t target) {
    while (current && current->time.count() < target) {
      previous = std::exchange(current, nullptr);
      if (ended) return;
      Read();
    }
  }

  /// The nearer of the two; the later one when both are as near.
  Picture Nearest(std::int64_t target) const {
    // Without a previous picture the target is not after the first one. A video with no pictures
    // gives null here, and the layer is then left as it is.
    if (!previous) return current;
    if (!current) return previous;
    // With pictures at 400,000 and 800,000, a target of 666,666 is 266,666 after one and 133,334
    // before the other, so the later is chosen.
    const std::int64_t before = target - previous->time.count();
    const std::int64_t after = current->time.count() - target;
    return after <= before ? current : previous;
  }

 private:
  void Read() {
    current = reader.ReadVideoSample();
    if (!current) ended = true;
  }

  IMFSourceReader& reader;
  Picture previous;
  Picture current;
  bool ended = false;
};

}  // namespace

void WriteFrames(IVideoWriter& writer, DXImageRenderer& renderer, std::int64_t frames,
                 const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag) {
  for (std::int64_t i = 0; i < frames; ++i) WriteOneFrame(writer, renderer, reporter, cancelFlag);
}

void WriteVideoFrames(IVideoWriter& writer, DXImageRenderer& renderer, DXMediaSampleLayer& layer,
                      std::int64_t frames, IMFSourceReader& reader, std::int64_t start,
                      const MovieProgressReporter& reporter, const ClipCancelFlag* cancelFlag) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  MFRatio rate;
  ThrowIfFailed(GetVideoFormat(reader, width, height, rate), "Cannot read the clip's video");
  const std::int64_t frameDuration = writer.GetDesc()->frameDuration;
  PictureChooser chooser(reader);
  Picture shown;
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::int64_t target = start + i * frameDuration;
    if (!chooser.HasEnded()) chooser.MoveTo(target);
    // After the end the layer keeps its last picture.
    if (const Picture picked = chooser.Nearest(target); picked && picked != shown) {
      // A picture that serves several frames is set once: a video of 15 frames per second sets the
      // layer for about every other frame of a movie at 30.
      layer.SetSample(*picked, width, height);
      shown = picked;
    }
    WriteOneFrame(writer, renderer, reporter, cancelFlag);
  }
}

}  // namespace VemraDX
