/*
 * Keeps the latest video frame in ordinary memory and uploads it to the device on each Draw.
 * SetSample converts the sample, shrinks it if needed and marks the layer dirty. Since the frame
 * is not a device object, releasing resources only clears flags, and creating them again makes the
 * last frame due once more.
 */
#include "vemra/layers/DXMediaSampleLayer.h"

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {

std::shared_ptr<DXMediaSampleLayer> DXMediaSampleLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit) {
  return std::make_shared<DXMediaSampleLayer>(Key{}, transit);
}

DXMediaSampleLayer::DXMediaSampleLayer(Key, const std::shared_ptr<DXResourceTransit>& transit)
    : resources(ResourcesOf(transit)) {}

void DXMediaSampleLayer::SetSample(const VideoSample& sample, std::uint32_t width,
                                   std::uint32_t height) {
  // The old frame refers to `pixels`, so it has to go before the use count is tested, or the
  // buffer would not be reused. If the sample is then rejected, the layer has no frame and draws
  // nothing.
  frame.reset();
  const SizeU size{width, height};
  if (sample.Size() != size) {
    throw Exception(E_INVALIDARG, "The video frame does not have the stream's size");
  }
  // One conversion straight into memory of our own, so the decoder's picture can go at once. The
  // conversion writes every pixel, so the last frame's memory serves once no one else holds it.
  if (!pixels || pixels.use_count() != 1 || pixels->Size() != size) {
    // Lets go of the old buffer before the new one is allocated, so that this layer does not hold
    // both.
    pixels.reset();
    pixels = std::make_shared<PixelBuffer>(size);
  }
  sample.ConvertInto(*pixels);
  std::shared_ptr<const IWICBitmapSource> bitmap = std::make_shared<IWICBitmap>(pixels);
  const std::uint32_t max = resources->GetMaxTextureSize();
  // One side over the limit is enough: with a maximum of 4096, a 7680x4320 frame is drawn from a
  // 4096x2304 scaler.
  if (width > max || height > max) {
    bitmap = resources->GetWicFactory().CreateBitmapScaler(std::move(bitmap),
                                                           FitSize(width, height, max));
  }
  frame = std::move(bitmap);
  // A frame that arrives before the layer is ready is kept, and CreateDeviceResources marks it
  // dirty later.
  if (isReady) isDirty = true;
}

void DXMediaSampleLayer::ReleaseDeviceResources() {
  isReady = false;
  isDirty = false;
}

void DXMediaSampleLayer::CreateDeviceResources() {
  isReady = true;
  isDirty = true;
}

void DXMediaSampleLayer::EnsureDeviceResources() {
  if (!isReady) CreateDeviceResources();
}

bool DXMediaSampleLayer::IsDirty(double) {
  // The flag is also set when the resources are created, possibly before a first sample has come.
  return isDirty && frame;
}

bool DXMediaSampleLayer::Update(DXDrawParams params) {
  if (!resources->IsReady()) return false;
  drawParams = params;
  return true;
}

void DXMediaSampleLayer::Draw() {
  // Returns without clearing `isDirty`, so a frame that could not be shown stays due.
  if (!resources->IsReady() || !isReady || !frame) return;
  ID2D1DeviceContext& context = resources->GetDeviceContext();
  context.SetTransform(drawParams.Matrix());
  const SizeU size = frame->GetSize();
  const auto bitmap = context.CreateBitmapFromWicBitmap(*frame, context.GetDpi());
  const Rect place =
      FitRect(size.width, size.height, resources->GetWidth(), resources->GetHeight());
  context.DrawBitmap(*bitmap, RectToD2DRect(place));
  // Cleared last: if the upload throws, the frame is still due.
  isDirty = false;
}

}  // namespace VemraDX
