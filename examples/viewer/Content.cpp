/*
 * Chooses how to show a file and puts one layer for it into the panel. No file name gives a white
 * sheet, a PDF signature leads to a page of the document, and the rest is tried as an image and
 * then as a video. Each helper adds its layer only once the content has been opened, so an attempt
 * that fails to open it leaves nothing behind for the next. The returned placement tells the
 * caller where the content lies.
 */
#include "viewer/Content.h"

#include "vemra/VemraDX.h"

namespace viewer {
namespace {

using namespace VemraDX;
using Stream = std::shared_ptr<IRandomAccessStream>;

Rect WholeOf(Size size) {
  return {0, 0, size.Width, size.Height};
}

Content AddSheet(DXVSyncPanel& panel, Size size) {
  panel.AddLayer(DXInstantColorLayer::CreateInstance(panel.GetResourceTransit(),
                                                     {255, 255, 255, 255}, size, WholeOf(size)));
  return {DXViewportOrder::CreateInstance(size)};
}

Content AddImage(DXVSyncPanel& panel, const Stream& stream) {
  const auto image = DXImageSource::CreateFromStreamAsync(stream)->Get();
  const Size size = image->PixelSize();
  panel.AddLayer(
      DXInstantImageLayer::CreateInstance(panel.GetResourceTransit(), image, {}, WholeOf(size)));
  return {DXViewportOrder::CreateInstance(size)};
}

// The signature need not be the very first thing in the file.
bool IsPdf(IRandomAccessStream& stream) {
  std::vector<std::uint8_t> start(1024);
  // Cut to the bytes really read, so a file shorter than 1024 bytes is searched without padding.
  start.resize(ReadFully(stream, 0, start));
  return std::string(start.begin(), start.end()).find("%PDF-") != std::string::npos;
}

Content AddPdfPage(DXVSyncPanel& panel, const Stream& stream, std::uint32_t number) {
  const auto document = PdfDocument::LoadFromStreamAsync(stream)->Get();
  // Pages count from 1 here and from 0 in the layer: of three pages, 3 becomes index 2 and 4 is
  // refused.
  if (number > document->PageCount()) {
    throw std::invalid_argument("there is no page " + std::to_string(number) + "; the last is " +
                                std::to_string(document->PageCount()));
  }
  const auto layer =
      DXPdfPageLayer::CreateInstance(panel.GetResourceTransit(), document, number - 1);
  panel.AddLayer(layer);
  return {layer};
}

Content AddVideo(DXVSyncPanel& panel, const Stream& stream, const Options& options) {
  const auto video = MediaReader::CreateInstance(stream, MediaStreamFlags::Video);
  const auto frames = video->CreateVideoStreamReader();
  const Size size{static_cast<float>(frames->Width()), static_cast<float>(frames->Height())};
  const auto layer = DXVideoLayer::CreateInstance(panel.GetResourceTransit(), stream, L"", size);
  // Applied once the media can play, in place of the in point.
  layer->CurrentSeconds(options.at);
  panel.AddLayer(layer);
  // The handler shares ownership of the layer, which keeps it alive as long as the Content is.
  return {layer, [layer](char32_t key) {
            if (key == U' ') layer->IsPlaying(!layer->IsPlaying());
          }};
}

// What no image decoder knows may be a video.
Content AddPicture(DXVSyncPanel& panel, const Stream& stream, const Options& options) {
  try {
    return AddImage(panel, stream);
  } catch (const Exception& failure) {
    // Only "no decoder for this" leads on to the video attempt; other failures, such as a stream
    // that cannot be read, go to the caller.
    if (failure.HResult() != WINCODEC_ERR_COMPONENTNOTFOUND) throw;
  }
  try {
    return AddVideo(panel, stream, options);
  } catch (const Exception& failure) {
    // Either the bytes are no known media format, or the file lacks the stream asked for, as a
    // plain sound file does.
    if (failure.HResult() != MF_E_UNSUPPORTED_BYTESTREAM_TYPE &&
        failure.HResult() != MF_E_INVALIDSTREAMNUMBER) {
      throw;
    }
    throw std::invalid_argument(options.file + " is not an image, a PDF or a video");
  }
}

}  // namespace

Content AddContent(DXVSyncPanel& panel, const Options& options) {
  if (options.file.empty()) return AddSheet(panel, options.size);
  const Stream stream = OpenFileStream(options.file);
  if (IsPdf(*stream)) return AddPdfPage(panel, stream, options.page);
  return AddPicture(panel, stream, options);
}

}  // namespace viewer
