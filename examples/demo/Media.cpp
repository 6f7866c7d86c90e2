/*
 * Makes the four media files in turn, each through its own helper, and answers their paths; the
 * sound is written before the video because the movie export reads it as the clip's sound.
 */
#include "demo/Media.h"

#include "demo/Animation.h"
#include "demo/Document.h"
#include "demo/Movie.h"
#include "demo/Picture.h"
#include "demo/Sound.h"

namespace demo {

Media MakeMedia(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const Media media{folder / "picture.jpg", folder / "document.pdf", folder / "tones.wav",
                    folder / "video.mp4"};
  DrawPicture(media.picture);
  WriteDocument(media.document);
  WriteTones(media.sound, Tune);
  MakeMovie(media.video,
            {{.seconds = AnimationSeconds, .layers = AnimationLayers, .sound = media.sound}});
  return media;
}

}  // namespace demo
