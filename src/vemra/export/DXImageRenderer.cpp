#include "vemra/export/DXImageRenderer.h"

#include <limits>

#include "vemra/core/DeviceLoss.h"
#include "vemra/core/ImagePipeline.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/export/BitmapData.h"

namespace VemraDX {
namespace {
constexpr const char* CannotCreateTarget = "Cannot create the renderer's picture";
}

std::shared_ptr<DXImageRenderer> DXImageRenderer::CreateInstance(std::uint32_t width,
                                                                 std::uint32_t height) {
  return std::make_shared<DXImageRenderer>(Key{}, width, height);
}

DXImageRenderer::DXImageRenderer(Key, std::uint32_t width, std::uint32_t height)
    : resources(std::make_shared<WICImageResources>(DXFactories::CreateForHolder())) {
  ThrowIfFailed(resources->EnsureTarget(width, height), CannotCreateTarget);
}

DXImageRenderer::~DXImageRenderer() {
  // Every layer leaves, also when one of them fails to release; no one is left to hear of that.
  IgnoreFailure([this] { ClearLayers(); });
  resources->ReleaseTarget();
}

void DXImageRenderer::Resize(std::uint32_t width, std::uint32_t height) {
  needsRedraw = true;
  // Every layer is called; one that could not be made is tried again by the next render.
  layers.SweepForHost([&] {
    // A layer that was added or changed while there was no target has built nothing.
    const bool hadTarget = resources->IsReady();
    if (!hadTarget || IsDeviceLost(resources->CreateTarget(width, height), CannotCreateTarget)) {
      RecreateRendererResources(width, height);
    } else {
      layers.EnsureAll();
    }
  });
}

void DXImageRenderer::RecreateRendererResources(std::uint32_t width, std::uint32_t height) {
  layers.ReleaseAll();
  ThrowIfFailed(resources->EnsureTarget(width, height), CannotCreateTarget);
  layers.CreateAll();
}

std::shared_ptr<DXResourceTransit> DXImageRenderer::GetResourceTransit() const {
  return DXResourceTransit::CreateInstance(resources);
}

std::shared_ptr<const IWICBitmap> DXImageRenderer::Render(double seconds) {
  // Before any layer hears of it: a layer that goes by the time would take it as its clock.
  (void)ValidSeconds(seconds);
  auto bitmap = resources->Bitmap();
  // A failed layer is made anew, so that a passing failure costs it one picture at most. A layer
  // that fails is left out of the picture, which the others make whole; the host hears of the
  // failure once.
  layers.SweepForHost([&] {
    layers.RemakeFailed();
    const bool dirty = layers.IsAnyDirty(seconds);
    if (!dirty && !needsRedraw && !layers.HasRetries()) return;
    const LayerTable::Readiness readiness = layers.Update({});
    if (readiness == LayerTable::Readiness::NotReady) {
      throw Exception(E_FAIL, "A layer is not ready to be rendered");
    }
    if (!dirty && !needsRedraw && readiness != LayerTable::Readiness::Changed) return;
    // Layers that were drawn before a failure are clean, though the picture is not whole.
    needsRedraw = true;
    ThrowIfFailed(layers.Draw(resources->GetDeviceContext()), "Cannot draw the layers");
    needsRedraw = false;
  });
  return bitmap;
}

void DXImageRenderer::CopyPixelsToBuffer(const std::shared_ptr<IBuffer>& buffer,
                                         std::uint32_t stride, bool flipVertically) {
  const auto pixels = Render(0)->GetPixels();
  const std::uint64_t length = std::uint64_t{stride} * pixels->Height();
  if (stride < std::uint64_t{pixels->Width()} * BytesPerPixel() ||
      stride > std::uint32_t{std::numeric_limits<std::int32_t>::max()}) {
    throw Exception(E_INVALIDARG, "The stride does not suit the picture's width");
  }
  if (length > NotNull(buffer, "buffer")->Capacity()) {
    throw Exception(E_INVALIDARG, "The buffer is too small for the picture");
  }
  const vemra::bitmap_data rows{buffer->Data().data(), static_cast<std::int32_t>(stride),
                                pixels->Width(), pixels->Height(), BytesPerPixel()};
  CopyBitmapRows(ViewOf(*pixels), flipVertically ? FlippedVertically(rows) : rows);
  buffer->Length(static_cast<std::uint32_t>(length));
}

std::shared_ptr<IAsyncAction> DXImageRenderer::CopyPixelsToBufferAsync(
    std::shared_ptr<IBuffer> buffer, std::uint32_t stride, bool flipVertically) {
  return RunAsync(std::bind_front(&DXImageRenderer::CopyPixelsToBuffer, Share(this),
                                  std::move(buffer), stride, flipVertically));
}

void DXImageRenderer::Save(const Guid& containerFormat, const Stream& stream) {
  EncodeImage(resources->GetWicFactory(), *Render(0), containerFormat, stream);
}

std::shared_ptr<IAsyncAction> DXImageRenderer::SaveAsBmpAsync(Stream stream) {
  return SaveAsync(GUID_ContainerFormatBmp, std::move(stream));
}

std::shared_ptr<IAsyncAction> DXImageRenderer::SaveAsJpegAsync(Stream stream) {
  return SaveAsync(GUID_ContainerFormatJpeg, std::move(stream));
}

std::shared_ptr<IAsyncAction> DXImageRenderer::SaveAsPngAsync(Stream stream) {
  return SaveAsync(GUID_ContainerFormatPng, std::move(stream));
}

std::shared_ptr<IAsyncAction> DXImageRenderer::SaveAsync(const Guid& containerFormat,
                                                         Stream stream) {
  return RunAsync(
      std::bind_front(&DXImageRenderer::Save, Share(this), containerFormat, std::move(stream)));
}

}  // namespace VemraDX
