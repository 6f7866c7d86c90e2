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
  start.resize(ReadFully(stream, 0, start));
  return std::string(start.begin(), start.end()).find("%PDF-") != std::string::npos;
}

Content AddPdfPage(DXVSyncPanel& panel, const Stream& stream, std::uint32_t number) {
  const auto document = PdfDocument::LoadFromStreamAsync(stream)->Get();
  if (number > document->PageCount()) {
    throw std::invalid_argument("there is no page " + std::to_string(number) + "; the last is " +
                                std::to_string(document->PageCount()));
  }
  const auto layer =
      DXPdfPageLayer::CreateInstance(panel.GetResourceTransit(), document, number - 1);
  panel.AddLayer(layer);
  return {layer};
}

}  // namespace

Content AddContent(DXVSyncPanel& panel, const Options& options) {
  if (options.file.empty()) return AddSheet(panel, options.size);
  const Stream stream = OpenFileStream(options.file);
  if (IsPdf(*stream)) return AddPdfPage(panel, stream, options.page);
  return AddImage(panel, stream);
}

}  // namespace viewer
