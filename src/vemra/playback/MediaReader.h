#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/playback/MediaStreamFlags.h"
#include "vemra/playback/VideoStreamReader.h"

namespace VemraDX {

/// Opens a media file for reading its frames without showing them. Call DXSetup::GetInstance first.
///
/// All stream readers made from one media reader share its read position, so run one of their
/// operations at a time, on any thread.
class MediaReader final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.MediaReader";

  /// Raises when the stream is not a media file, but not when it lacks one of `streams`.
  static std::shared_ptr<MediaReader> CreateInstance(
      const std::shared_ptr<IRandomAccessStream>& stream, MediaStreamFlags streams);

  MediaReader(Key, const std::shared_ptr<IRandomAccessStream>& stream, MediaStreamFlags streams);

  double DurationSeconds() const;
  TimeSpan Duration() const { return duration; }

  /// Raises MF_E_INVALIDSTREAMNUMBER when the file has no video, or was opened without it.
  std::shared_ptr<VideoStreamReader> CreateVideoStreamReader() const;

 private:
  std::shared_ptr<IMFSourceReader> reader;
  TimeSpan duration{};
};

}  // namespace VemraDX
