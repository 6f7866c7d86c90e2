#include "demo/Media.h"

#include <array>

#include "demo/Document.h"
#include "demo/Picture.h"
#include "demo/Sound.h"

namespace demo {

Media MakeMedia(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const Media media{folder / "picture.jpg", folder / "document.pdf", folder / "tones.wav"};
  DrawPicture(media.picture);
  WriteDocument(media.document);
  // A rising arpeggio and its echo.
  constexpr std::array<Tone, 8> tones{{{523.25, 0.5},
                                       {659.25, 0.5},
                                       {783.99, 0.5},
                                       {1046.5, 0.9},
                                       {0, 0.2},
                                       {783.99, 0.4},
                                       {659.25, 0.4},
                                       {523.25, 1.1}}};
  WriteTones(media.sound, tones);
  return media;
}

}  // namespace demo
