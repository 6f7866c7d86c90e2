#pragma once

#include <memory>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayerHolder.h"
#include "vemra/core/LayerTable.h"
#include "vemra/export/WICImageResources.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Streams.h"

namespace VemraDX {

/// Draws a stack of layers into memory, on demand, to save it as an image or to copy its pixels.
///
/// One thread at a time; an asynchronous action counts until it has ended. Every layer has to be
/// ready: otherwise saving and copying raise E_FAIL and write nothing. A layer whose operations
/// raise is left out of the picture; the first render that meets its failure raises it and writes
/// nothing, and later ones, which make the layer anew first, draw the others without it until it
/// works again.
class DXImageRenderer final : public Object, public IDXLayerHolder {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXImageRenderer";

  using Stream = std::shared_ptr<IRandomAccessStream>;

  /// In pixels. A side of 0 raises invalid-argument.
  static std::shared_ptr<DXImageRenderer> CreateInstance(std::uint32_t width, std::uint32_t height);
  DXImageRenderer(Key, std::uint32_t width, std::uint32_t height);
  ~DXImageRenderer() override;

  /// After a failure nothing can be rendered until a later call succeeds.
  void Resize(std::uint32_t width, std::uint32_t height);
  std::uint32_t Width() const { return static_cast<std::uint32_t>(resources->GetWidth()); }
  std::uint32_t Height() const { return static_cast<std::uint32_t>(resources->GetHeight()); }
  std::uint32_t BytesPerPixel() const { return 4; }

  /// Counted from the bottom; -1 when absent.
  std::int32_t IndexOfLayer(const Guid& id) const { return layers.IndexOf(id); }
  /// Removes and releases every layer, also after one fails to release, then raises that failure.
  void ClearLayers() { layers.Clear(); }

  /// What this renderer's layers are built with.
  std::shared_ptr<DXResourceTransit> GetResourceTransit() const;

  /// Copies premultiplied BGRA rows, `stride` bytes apart, and sets the buffer's length. Too small
  /// a stride or capacity raises invalid-argument and leaves the buffer untouched.
  void CopyPixelsToBuffer(const std::shared_ptr<IBuffer>& buffer, std::uint32_t stride,
                          bool flipVertically);
  std::shared_ptr<IAsyncAction> CopyPixelsToBufferAsync(std::shared_ptr<IBuffer> buffer,
                                                        std::uint32_t stride, bool flipVertically);

  /// These write at the stream's position. After a failure, what was written stays.
  void SaveAsBmp(const Stream& stream) { Save(GUID_ContainerFormatBmp, stream); }
  void SaveAsJpeg(const Stream& stream) { Save(GUID_ContainerFormatJpeg, stream); }
  void SaveAsPng(const Stream& stream) { Save(GUID_ContainerFormatPng, stream); }
  void Save(const Guid& containerFormat, const Stream& stream);
  std::shared_ptr<IAsyncAction> SaveAsBmpAsync(Stream stream);
  std::shared_ptr<IAsyncAction> SaveAsJpegAsync(Stream stream);
  std::shared_ptr<IAsyncAction> SaveAsPngAsync(Stream stream);
  std::shared_ptr<IAsyncAction> SaveAsync(const Guid& containerFormat, Stream stream);

  std::uint32_t LayerCount() const override { return layers.Count(); }
  Guid AddLayer(std::shared_ptr<IDXLayer> layer) override { return layers.Add(std::move(layer)); }
  std::shared_ptr<IDXLayer> ReplaceLayer(const Guid& id, std::shared_ptr<IDXLayer> layer) override {
    return layers.Replace(id, std::move(layer));
  }
  void RemoveLayer(const Guid& id) override { layers.Remove(id); }

  /// For the movie export: the picture at a time, drawn only when something has changed. The next
  /// render draws into the same bitmap. A time that is not finite, or too large for 100 ns units,
  /// raises invalid-argument before any layer is asked.
  std::shared_ptr<const IWICBitmap> Render(double seconds);

 private:
  void RecreateRendererResources(std::uint32_t width, std::uint32_t height);

  const std::shared_ptr<WICImageResources> resources;
  bool needsRedraw = false;
  LayerTable layers{needsRedraw};
};

}  // namespace VemraDX
