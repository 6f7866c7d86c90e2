/*
 * Describes a movie of three clips and hands them to the movie maker in playing order. The first
 * lays the recorded ink over the picture, the second plays the video, and the third is a title
 * built from layers alone. The layer functions run later, during the export, and build their
 * layers for the transit they are given.
 */
#include "demo/SceneMovie.h"

#include "demo/Animation.h"
#include "demo/Movie.h"
#include "vemra/VemraDX.h"

namespace demo {
namespace {

using namespace VemraDX;

Layer Caption(const Transit& transit, std::wstring text) {
  // The box ends at the canvas's lower edge, 630 + 90 = 720.
  return TextIn(transit, {0, 630, Canvas.Width, 90}, std::move(text),
                {.size = 36, .alignment = TextAlignment::Center, .background = {200, 16, 22, 40}});
}

}  // namespace

void WriteSceneMovie(const std::filesystem::path& path, const Media& media,
                     const std::shared_ptr<IInkObjectDataSet>& pictureInk, bool quick) {
  // The quick movie has a picture clip of 1.4 seconds instead of 3.5, and a closing title of 1
  // second instead of 2.5.
  const double scale = quick ? 0.4 : 1;
  const auto picture = DXImageSource::CreateFromStreamAsync(OpenFileStream(media.picture))->Get();
  const ClipContent pictureClip{
      .seconds = 3.5 * scale,
      .layers =
          [=](const Transit& transit) {
            // Later layers cover earlier ones, so the ink lies over the picture and the caption
            // over both.
            return DXLayerList{
                DXInstantImageLayer::CreateInstance(transit, picture, {}, WholeCanvas),
                DXInstantInkLayer::CreateInstance(transit, pictureInk, 0, 0, Canvas.Width,
                                                  Canvas.Height),
                Caption(transit, L"The picture, the ink drawn on it, and the tones")};
          },
      .sound = media.sound};
  // No layers and no sound file are set, so the defaults leave the video's picture and its own
  // sound.
  const ClipContent videoClip{.seconds = AnimationSeconds * scale, .video = media.video};
  const ClipContent closing{
      .seconds = 2.5 * scale, .layers = [](const Transit& transit) {
        return DXLayerList{
            ColorIn(transit, WholeCanvas, {255, 18, 22, 44}),
            PathIn(transit, {565, 170, 150, 140}, StarMarkup, {255, 255, 200, 40}),
            TextIn(transit, {0, 340, Canvas.Width, 120}, L"Made with VemraDX",
                   {.size = 64, .alignment = TextAlignment::Center}),
            TextIn(
                transit, {0, 450, Canvas.Width, 60}, L"picture · PDF · video · text · path · ink",
                {.size = 28, .color = {255, 190, 200, 230}, .alignment = TextAlignment::Center})};
      }};
  MakeMovie(path, {pictureClip, videoClip, closing});
}

}  // namespace demo
