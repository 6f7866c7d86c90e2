#pragma once

#include <cstdint>
#include <memory>

#include "vemra/core/DXFactories.h"
#include "vemra/core/ID3DDeviceHandle.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/pdf/IPdfRendererNative.h"

namespace VemraDX {

/// What layers draw with. A holder has one for its whole life; resizing and device loss change only
/// what is inside. Any thread may use the factories and ask for readiness and the sizes.
class IDXResources {
 public:
  virtual ~IDXResources() = default;

  const IWICImagingFactory& GetWicFactory() const { return factories->WicFactory(); }
  const ID2D1Factory& GetD2DFactory() const { return factories->D2DFactory(); }
  IDWriteFactory& GetDWriteFactory() const { return factories->DWriteFactory(); }

  /// Whether the device context has a target.
  virtual bool IsReady() const = 0;
  /// The longest side, in pixels, that a bitmap may have.
  virtual std::uint32_t GetMaxTextureSize() const = 0;
  /// The target's size in DIPs.
  virtual double GetWidth() const = 0;
  virtual double GetHeight() const = 0;
  /// Valid while the resources stay ready. Raises E_NOT_VALID_STATE when there is none.
  virtual ID2D1DeviceContext& GetDeviceContext() const = 0;

 protected:
  explicit IDXResources(std::shared_ptr<DXFactories> factories) : factories(std::move(factories)) {}

  const std::shared_ptr<DXFactories> factories;
};

/// What video needs in addition. Only a panel's resources have it.
class IDXVideoResources {
 public:
  virtual ~IDXVideoResources() = default;

  [[nodiscard]] virtual HRESULT AcquireDeviceHandle(std::shared_ptr<ID3DDeviceHandle>& out) = 0;
  /// Null when the device was made without video support.
  virtual std::shared_ptr<IMFDXGIDeviceManager> GetDxgiDeviceManager() const = 0;
};

/// What PDF pages need in addition. Only a panel's resources have it.
class IDXPdfResources {
 public:
  virtual ~IDXPdfResources() = default;

  /// The present device's renderer, made on first request. E_NOT_VALID_STATE without a device.
  [[nodiscard]] virtual HRESULT GetPdfRenderer(std::shared_ptr<IPdfRendererNative>& out) = 0;
};

}  // namespace VemraDX
