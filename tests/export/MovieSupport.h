#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "vemra/export/DXMovieMaker.h"

// A host's clips, and ways of judging the movies that they make.
namespace VemraDX::test {

/// How a host operation of a clip ends.
enum class HostOutcome { Succeed, Fail, Never };

/// A clip whose every answer is chosen by the test. A file of "" is none.
class TestClip final : public IDXMovieItem, public IDXMovieVideoItem, public IDXMovieAudioItem {
 public:
  double start = 0;
  double end = 1;
  std::string video;
  std::string audio;
  double audioStart = 0;
  double volume = 1;
  bool isMuted = false;
  /// Builds the host's layers, on the export's thread.
  std::function<DXLayerList(const std::shared_ptr<DXResourceTransit>&)> layers;
  /// A stream of the host's own for a file, in place of opening it.
  std::function<std::shared_ptr<IRandomAccessStream>(const std::string&)> open;
  /// When set, each operation reports its progress until this log has one more report of kind
  /// 0; a report made before the export listens is lost. Otherwise it reports once.
  std::shared_ptr<class ProgressLog> reportsUntilHeard;
  HostOutcome layersOutcome = HostOutcome::Succeed;
  HostOutcome fileOutcome = HostOutcome::Succeed;
  static constexpr HRESULT HostError = E_ACCESSDENIED;

  double StartTime() override { return start; }
  double EndTime() override { return end; }
  bool HasAudioTrack() override { return !audio.empty(); }
  bool HasVideo() override { return !video.empty(); }
  std::shared_ptr<DXHostOperation<DXLayerList>> GetLayersAsync(
      std::shared_ptr<DXResourceTransit> transit, Size size) override;

  double Volume() override { return volume; }
  bool IsMuted() override { return isMuted; }
  std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> GetVideoFileAsync() override {
    return FileOperation(video);
  }

  double AudioStartTime() override { return audioStart; }
  std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> GetAudioFileAsync() override {
    return FileOperation(audio);
  }

 private:
  std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> FileOperation(
      const std::string& path);
};

/// The reports of one export, from any thread.
class ProgressLog {
 public:
  void Add(const DXMovieProgress& progress);
  std::vector<DXMovieProgress> Reports() const;
  int Count(std::int32_t kind) const;

 private:
  mutable std::mutex mutex;
  std::vector<DXMovieProgress> reports;
};

struct MovieRun {
  std::shared_ptr<DXMovieMaker::Action> action;
  std::shared_ptr<ProgressLog> progress = std::make_shared<ProgressLog>();
};

/// Starts an export of the clips into the stream, logging its progress.
MovieRun StartMovie(const std::vector<std::shared_ptr<TestClip>>& clips,
                    const std::shared_ptr<IRandomAccessStream>& target,
                    std::shared_ptr<ProgressLog> log = std::make_shared<ProgressLog>());
/// The same into a file, waiting for the end and raising a failure.
void MakeMovie(const std::vector<std::shared_ptr<TestClip>>& clips, const std::string& path);

/// One line of ffprobe about a stream: "codec,profile,width,height,rate,frames" for video and
/// "codec,profile,rate,channels,frames" for sound; empty when there is no such stream.
std::string ProbeVideo(const std::string& path);
std::string ProbeAudio(const std::string& path);
/// What ffmpeg says, warnings and worse, while decoding the whole file.
std::string DecodeComplaints(const std::string& path);

/// The movie's sound decoded to 44100 Hz stereo 16-bit, one channel from -1 to 1.
std::vector<double> DecodedSound(const std::string& path);
/// The largest magnitude between two times, in seconds.
double PeakBetween(const std::vector<double>& sound, double from, double to);

/// The mean brightness, 0 to 255, of every frame.
std::vector<double> FrameBrightness(const std::string& path);

/// The biggest stretch of the file, in seconds of one stream, that holds no packet of the other.
double LongestRunWithoutInterleaving(const std::string& path);

}  // namespace VemraDX::test
