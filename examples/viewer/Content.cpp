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

}  // namespace

Content AddContent(DXVSyncPanel& panel, const Options& options) {
  if (options.file.empty()) return AddSheet(panel, options.size);
  const Stream stream = OpenFileStream(options.file);
  return AddImage(panel, stream);
}

}  // namespace viewer
