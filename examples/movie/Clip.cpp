/*
 * Presents one file, an image or a video, to the movie maker as a clip. The constructor tries the
 * file as an image first; the outcome settles the default end and whether the clip supplies a
 * layer. The requests for files answer at once with the paths from the options.
 */
#include "movie/Clip.h"

#include <stdexcept>

#include "common/Completed.h"

namespace movie {
namespace {

using namespace VemraDX;
using example::Completed;

constexpr double ImageSeconds = 5;

// Null means that the file could not be read as an image, which is no error yet.
std::shared_ptr<DXImageSource> TryImage(const std::shared_ptr<IRandomAccessStream>& stream) {
  try {
    return DXImageSource::CreateFromStreamAsync(stream)->Get();
  } catch (const Exception&) {
    return nullptr;
  }
}

}  // namespace

Clip::Clip(ClipOptions given) : options(std::move(given)) {
  const auto stream = OpenFileStream(options.file);
  image = TryImage(stream);
  // Only a missing end makes the file be opened as a video; with an end given, its length is not
  // looked up.
  if (!options.end) {
    if (image) {
      options.end = ImageSeconds;
    } else {
      try {
        options.end =
            MediaReader::CreateInstance(stream, MediaStreamFlags::Video)->DurationSeconds();
      } catch (const Exception& failure) {
        throw std::runtime_error(options.file +
                                 " is neither an image nor a video: " + failure.what());
      }
    }
  }
  // Equal times are refused too, and the negated form also refuses an end that is not a number.
  if (!(*options.end > options.start)) {
    throw std::invalid_argument(options.file + " ends before it starts");
  }
}

std::shared_ptr<DXHostOperation<DXLayerList>> Clip::GetLayersAsync(
    std::shared_ptr<DXResourceTransit> transit, Size) {
  DXLayerList layers;
  // For a video the list stays empty.
  if (image) {
    const Size size = image->PixelSize();
    layers.push_back(DXInstantImageLayer::CreateInstance(transit, image, {0, 0, 0, 255},
                                                         {0, 0, size.Width, size.Height}));
  }
  return Completed(std::move(layers));
}

std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> Clip::GetVideoFileAsync() {
  return Completed<std::shared_ptr<IStorageFile>>(std::make_shared<StorageFile>(options.file));
}

std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> Clip::GetAudioFileAsync() {
  return Completed<std::shared_ptr<IStorageFile>>(std::make_shared<StorageFile>(options.audio));
}

}  // namespace movie
