#pragma once

#include <memory>

#include "vemra/platform/graphics/ID2D1Brush.h"
#include "vemra/platform/graphics/ID2D1Geometry.h"
#include "vemra/platform/graphics/ID3D11Device.h"

namespace VemraDX::platform {

class ID2D1RenderTarget;
class IWICBitmap;

/// Whether the factory's targets may spread a large drawing over several threads.
enum D2D1_FACTORY_TYPE { D2D1_FACTORY_TYPE_SINGLE_THREADED, D2D1_FACTORY_TYPE_MULTI_THREADED };

/// Makes render targets, and the drawing objects that belong to no device. Any thread.
class ID2D1Factory : public std::enable_shared_from_this<ID2D1Factory> {
 public:
  explicit ID2D1Factory(D2D1_FACTORY_TYPE type) : type(type) {}

  bool IsMultithreaded() const { return type == D2D1_FACTORY_TYPE_MULTI_THREADED; }

  std::shared_ptr<ID2D1PathGeometry> CreatePathGeometry() const;
  std::shared_ptr<ID2D1Geometry> CreateRectangleGeometry(const D2D_RECT_F& rect) const;
  std::shared_ptr<ID2D1Geometry> CreateEllipseGeometry(const D2D1_ELLIPSE& ellipse) const;
  std::shared_ptr<ID2D1Geometry> CreateTransformedGeometry(const ID2D1Geometry& source,
                                                           const Matrix3x2F& transform) const;
  std::shared_ptr<ID2D1StrokeStyle> CreateStrokeStyle(
      const D2D1_STROKE_STYLE_PROPERTIES& properties) const;

  /// A context on the device, without a target yet.
  std::shared_ptr<ID2D1RenderTarget> CreateDeviceContext(
      std::shared_ptr<ID3D11Device> device) const;

  /// A context that draws into the bitmap at 96 DPI. It has no device, so it is never lost.
  std::shared_ptr<ID2D1RenderTarget> CreateWicBitmapRenderTarget(IWICBitmap& bitmap) const;

 private:
  const D2D1_FACTORY_TYPE type;
};

std::shared_ptr<ID2D1Factory> D2D1CreateFactory(D2D1_FACTORY_TYPE type);

}  // namespace VemraDX::platform
