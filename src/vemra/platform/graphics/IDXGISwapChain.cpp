/*
 * Presents by handing the back buffer itself to the output and putting another buffer into the
 * same surface, so bitmaps made over that surface follow along. Buffers that the display lets go
 * return through Spares.
 */
#include "vemra/platform/graphics/IDXGISwapChain.h"

#include "vemra/platform/base/Faults.h"

namespace VemraDX::platform {

// A display may hold a frame for as long as it likes, so a buffer is reused only after it has come
// back. That can happen on any thread.
class IDXGISwapChain::Spares : public std::enable_shared_from_this<Spares> {
 public:
  std::shared_ptr<const PixelBuffer> Lend(std::shared_ptr<PixelBuffer> buffer) {
    const PixelBuffer* pixels = buffer.get();
    // The deleter does not free the pixels but offers them for reuse. It holds Spares weakly, so
    // buffers from before a resize find no home and are never mixed with the new size.
    return {pixels, [buffer = std::move(buffer), home = weak_from_this()](auto*) mutable {
              if (const auto spares = home.lock()) spares->Exchange(std::move(buffer));
              // The deleter can outlive the frame while weak pointers remain, so the pixels are
              // let go here.
              buffer.reset();
            }};
  }

  std::shared_ptr<PixelBuffer> Exchange(std::shared_ptr<PixelBuffer> buffer) {
    const std::lock_guard guard(mutex);
    return std::exchange(spare, std::move(buffer));
  }

  void Trim() { Exchange(nullptr); }

 private:
  std::mutex mutex;
  std::shared_ptr<PixelBuffer> spare;
};

IDXGISwapChain::IDXGISwapChain(std::shared_ptr<ID3D11Device> device, SizeU size)
    : device(std::move(device)) {
  ThrowIfFaultInjected(Call::CreateSwapChain);
  Allocate(size);
}

void IDXGISwapChain::ResizeBuffers(SizeU size) {
  ThrowIfFaultInjected(Call::ResizeBuffers);
  Allocate(size);
}

void IDXGISwapChain::Allocate(SizeU size) {
  ThrowIfFailed(device->GetDeviceRemovedReason(), "The graphics device was removed");
  // If this throws, the old buffer and its spares stay in use.
  backBuffer = device->CreateTexture2D(size);
  spares = std::make_shared<Spares>();
  trimming = device->Trimming().Subscribe(WeakHandler(std::weak_ptr(spares), &Spares::Trim));
}

HRESULT IDXGISwapChain::Present() {
  return ToHResult([this] {
    ThrowIfFaultInjected(Call::Present);
    ThrowIfFailed(device->GetDeviceRemovedReason(), "The graphics device was removed");
    const SizeU size = backBuffer->pixels->Size();
    // While the last frame is still held there is no spare: the first two presents to a display
    // each allocate, and the third can reuse the first buffer.
    auto next = spares->Exchange(nullptr);
    if (!next) next = std::make_shared<PixelBuffer>(size);
    // The far corner gives the shown size: 200 x 100 pixels at a scale of 0.5 become 100 x 50
    // DIPs.
    const D2D_POINT_2F corner =
        transform.TransformPoint({static_cast<float>(size.width), static_cast<float>(size.height)});
    Output().Present(
        {spares->Lend(std::exchange(backBuffer->pixels, std::move(next))), {corner.x, corner.y}});
  });
}

}  // namespace VemraDX::platform
