/*
 * Turns plain clip descriptions into a movie file. Each description is copied into an adapter that
 * answers the movie maker's questions about times, layers, video and sound, with operations that
 * are already complete. The calling thread then blocks until the export has ended.
 */
#include "demo/Movie.h"

#include "common/Completed.h"
#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;
using example::Completed;
using FileOperation = DXHostOperation<std::shared_ptr<IStorageFile>>;

std::shared_ptr<FileOperation> FileAt(const std::filesystem::path& path) {
  return Completed<std::shared_ptr<IStorageFile>>(std::make_shared<StorageFile>(path));
}

/// What the export asks of a clip. Everything is at hand, so each operation is complete at once.
class Clip final : public IDXMovieItem, public IDXMovieVideoItem, public IDXMovieAudioItem {
 public:
  explicit Clip(ClipContent content) : content(std::move(content)) {}

  double StartTime() override { return 0; }
  double EndTime() override { return content.seconds; }
  // An empty path stands for no sound, so GetAudioFileAsync names a real file only when this is
  // true.
  bool HasAudioTrack() override { return !content.sound.empty(); }
  bool HasVideo() override { return !content.video.empty(); }
  std::shared_ptr<DXHostOperation<DXLayerList>> GetLayersAsync(
      std::shared_ptr<DXResourceTransit> transit, Size) override {
    // The layers are built anew at each request, for the transit that the export hands in.
    return Completed(content.layers(transit));
  }

  double Volume() override { return 1; }
  bool IsMuted() override { return false; }
  std::shared_ptr<FileOperation> GetVideoFileAsync() override { return FileAt(content.video); }

  double AudioStartTime() override { return 0; }
  std::shared_ptr<FileOperation> GetAudioFileAsync() override { return FileAt(content.sound); }

 private:
  const ClipContent content;
};

}  // namespace

void MakeMovie(const std::filesystem::path& path, const std::vector<ClipContent>& clips) {
  const auto maker = DXMovieMaker::CreateInstance();
  for (const ClipContent& clip : clips) maker->Add(std::make_shared<Clip>(clip));
  // Without the Get this would return while the file is still being written.
  maker->MakeMovieAsync(OpenFileStream(path, FileAccessMode::Create))->Get();
}

}  // namespace demo
