#pragma once

#include <memory>
#include <string>

#include "vemra/VemraDX.h"

namespace movie {

/// A clip as the command line gives it.
struct ClipOptions {
  std::string file;
  double start = 0;
  std::optional<double> end;
  double volume = 1;
  bool isMuted = false;
  std::string audio;
  double audioStart = 0;
};

/// A picture or a video, with or without a sound file of its own. An image is a layer over the
/// clip; a video is read by the export itself.
class Clip final : public VemraDX::IDXMovieItem,
                   public VemraDX::IDXMovieVideoItem,
                   public VemraDX::IDXMovieAudioItem {
 public:
  /// Looks into the file to tell an image from a video, and raises when it is neither.
  explicit Clip(ClipOptions options);

  double StartTime() override { return options.start; }
  double EndTime() override { return *options.end; }
  bool HasAudioTrack() override { return !options.audio.empty(); }
  bool HasVideo() override { return !image; }
  std::shared_ptr<VemraDX::DXHostOperation<VemraDX::DXLayerList>> GetLayersAsync(
      std::shared_ptr<VemraDX::DXResourceTransit> transit, VemraDX::Size size) override;

  double Volume() override { return options.volume; }
  bool IsMuted() override { return options.isMuted; }
  std::shared_ptr<VemraDX::DXHostOperation<std::shared_ptr<VemraDX::IStorageFile>>>
  GetVideoFileAsync() override;

  double AudioStartTime() override { return options.audioStart; }
  std::shared_ptr<VemraDX::DXHostOperation<std::shared_ptr<VemraDX::IStorageFile>>>
  GetAudioFileAsync() override;

 private:
  ClipOptions options;
  std::shared_ptr<VemraDX::DXImageSource> image;
};

}  // namespace movie
