#pragma once

#include <cstdint>
#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/media/IMFSourceReader.h"
#include "vemra/playback/VideoFrame.h"

namespace VemraDX {

/// Reads the frames of a file's first video stream. MediaReader makes it, and says how it is
/// shared.
///
/// After a failure of the file's stream, ReadFrame keeps failing until a seek has succeeded.
class VideoStreamReader final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.VideoStreamReader";

  using Frame = std::shared_ptr<VideoFrame>;
  using Operation = IAsyncOperation<Frame>;

  /// For MediaReader.
  static std::shared_ptr<VideoStreamReader> CreateInstance(std::shared_ptr<IMFSourceReader> reader,
                                                           TimeSpan duration);

  VideoStreamReader(Key, std::shared_ptr<IMFSourceReader> reader, TimeSpan duration);

  /// Reading goes on from a key frame, which may lie well before the position.
  void SeekSeconds(double seconds);
  void Seek(TimeSpan position);

  /// The next frame, or null at the end.
  Frame ReadFrame();
  std::shared_ptr<Operation> ReadFrameAsync();

  /// Null when there is no frame at all. Raises when the frame rate is unknown.
  Frame ReadLastFrame();

  /// The frame nearest to the time, and of two equally near the later. Reading then goes on behind
  /// the first frame at or after the time.
  Frame ReadFrameAtSeconds(double seconds);
  Frame ReadFrameAt(TimeSpan time);
  std::shared_ptr<Operation> ReadFrameAtSecondsAsync(double seconds);
  std::shared_ptr<Operation> ReadFrameAtAsync(TimeSpan time);

  double DurationSeconds() const;
  TimeSpan Duration() const { return duration; }
  std::uint32_t Width() const { return width; }
  std::uint32_t Height() const { return height; }
  /// In frames per second; 0 when it is unknown.
  double FrameRate() const;

 private:
  using Sample = std::shared_ptr<const VideoSample>;

  TimeSpan FrameLength() const;
  Sample ReadNearEnd();

  const std::shared_ptr<IMFSourceReader> reader;
  const TimeSpan duration;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  MFRatio frameRate;
};

}  // namespace VemraDX
