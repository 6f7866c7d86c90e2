#pragma once

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"
#include "vemra/platform/media/IMFSample.h"

namespace VemraDX {

/// Shows the last video frame handed to it, fitted into the target. Without a frame it is ready
/// and draws nothing. It has no lock: feed it and draw it from one thread.
class DXMediaSampleLayer final : public Object, public IDXLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXMediaSampleLayer";

  static std::shared_ptr<DXMediaSampleLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit);
  DXMediaSampleLayer(Key, const std::shared_ptr<DXResourceTransit>& transit);

  /// Internal, for the movie export. Keeps a copy of the picture, which must be `width` x
  /// `height`; one larger than the device's largest bitmap is scaled down when it is drawn.
  /// After a failure the layer has no frame.
  void SetSample(const VideoSample& sample, std::uint32_t width, std::uint32_t height);

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 private:
  bool isReady = false;
  bool isDirty = false;
  std::shared_ptr<const IWICBitmapSource> frame;
  // The memory of the last frame, taken again for the next one once nothing else holds it.
  std::shared_ptr<PixelBuffer> pixels;
  const std::shared_ptr<IDXResources> resources;
  DXDrawParams drawParams;
};

}  // namespace VemraDX
