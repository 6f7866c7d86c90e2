/*
 * Renders a text layout into a surface image and replaces a device that was lost. Render attaches
 * a device if there is none, then opens the surface, opens an update on it, lets the layout draw,
 * and closes both in reverse order. Between these steps failures travel as result codes, so that
 * what was opened is closed again; Render raises the one that is left at the end.
 */
#include "vemra/layers/DXOutlineTextSource.h"

#include <cmath>

#include "vemra/core/DeviceLoss.h"

namespace VemraDX {
namespace {

// 100.2 DIPs at a scale of 1.5 are 150.3 pixels and give 151. The negated test also catches NaN,
// and the bound keeps the cast defined.
std::int32_t ToPixels(float dips, float scale) {
  const float pixels = std::ceil(dips * scale);
  if (!(std::abs(pixels) < 0x1p31F)) {
    throw Exception(E_INVALIDARG, "The image's size is not finite or is too large");
  }
  return static_cast<std::int32_t>(pixels);
}

// The second step's reason is kept only for its own failure.
HRESULT FirstFailure(HRESULT first, HRESULT second) {
  if (!Failed(first)) return second;
  if (second != first) Handled(second);
  return first;
}

}  // namespace

std::shared_ptr<DXOutlineTextSource> DXOutlineTextSource::CreateInstance(
    std::shared_ptr<DXOutlineTextLayout> layout, Size size, float scale, bool isOpaque) {
  return std::make_shared<DXOutlineTextSource>(Key{}, std::move(layout), size, scale, isOpaque);
}

// The base is built first, so the size is checked before the layout. `sourceResources` reads the
// member `layout`, which therefore has to stay declared before it.
DXOutlineTextSource::DXOutlineTextSource(Key, std::shared_ptr<DXOutlineTextLayout> textLayout,
                                         Size size, float scale, bool isOpaque)
    : SurfaceImageSource(ToPixels(size.Width, scale), ToPixels(size.Height, scale), isOpaque),
      layout(NotNull(std::move(textLayout), "text layout")),
      sourceResources(layout->GetFactories()),
      width(size.Width),
      height(size.Height),
      scale(scale) {}

void DXOutlineTextSource::ReleaseDevice() {
  // Without an attached device there is nothing to do, so a repeated call has no effect.
  if (!std::exchange(deviceAttached, false)) return;
  SetDevice(nullptr);
  sourceResources.DeviceResources().ReleaseDevice();
}

void DXOutlineTextSource::ValidateDevice() {
  if (!deviceAttached) return;
  const HRESULT state = sourceResources.DeviceResources().ValidateDevice();
  if (!IsDeviceLost(state, "Cannot validate the device")) return;
  ReleaseDevice();
  Render();
}

void DXOutlineTextSource::TrimDevice() {
  sourceResources.DeviceResources().TrimDevice();
}

void DXOutlineTextSource::Render() {
  const HRESULT result = RetryWhileDeviceLost([this] {
    if (!deviceAttached) AttachDevice();
    HRESULT attempt = RenderOnce();
    // Reported as a removed device, so that the check below releases the device and the retry sees
    // a loss.
    if (attempt == D2DERR_RECREATE_TARGET) {
      Handled(attempt);
      attempt = DXGI_ERROR_DEVICE_REMOVED;
    }
    // The next attempt then finds no device attached and makes a new one.
    if (IsDeviceRemovedOrReset(attempt)) ReleaseDevice();
    return attempt;
  });
  ThrowIfFailed(result, "Cannot render the outlined text");
}

void DXOutlineTextSource::AttachDevice() {
  DXDeviceResources& device = sourceResources.DeviceResources();
  ThrowIfFailed(device.CreateDevice(false), "Cannot create a device for the outlined text");
  sourceResources.SetSize({width, height});
  SetDevice(device.Device());
  // Set last, so that after a failure above the next render attaches from the start.
  deviceAttached = true;
}

HRESULT DXOutlineTextSource::RenderOnce() {
  if (const HRESULT begun = BeginSurfaceDraw(); Failed(begun)) return begun;
  const HRESULT drawn = DrawUpdate();
  // The surface is closed even when drawing failed, and the drawing's failure is the one returned.
  return FirstFailure(drawn, EndSurfaceDraw());
}

HRESULT DXOutlineTextSource::BeginSurfaceDraw() {
  std::shared_ptr<IDXGISurface> surface;
  if (const HRESULT begun = BeginDraw(surface); Failed(begun)) return begun;
  const HRESULT bound = sourceResources.SetTargetSurface(std::move(surface));
  if (Failed(bound)) Handled(EndDraw());  // Or no later update could begin.
  return bound;
}

HRESULT DXOutlineTextSource::DrawUpdate() {
  // An exception becomes a result here, so that EndUpdate still runs. The update's area is in
  // pixels, while the layout's box is in DIPs.
  const HRESULT drawn = ToHResult([this] {
    sourceResources.BeginUpdate(
        {0, 0, static_cast<float>(PixelWidth()), static_cast<float>(PixelHeight())}, scale);
    ID2D1DeviceContext& context = sourceResources.GetDeviceContext();
    context.Clear();
    layout->Draw(context, width, height);
  });
  return FirstFailure(drawn, sourceResources.EndUpdate());
}

HRESULT DXOutlineTextSource::EndSurfaceDraw() {
  // The surface may be used only until EndDraw, so the target lets go of it first.
  sourceResources.ReleaseTargetSurface();
  return EndDraw();
}

}  // namespace VemraDX
