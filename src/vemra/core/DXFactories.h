#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1Factory.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/text/IDWriteFactory.h"

namespace VemraDX {

/// The drawing, text and imaging factories that one holder shares with its layers.
class DXFactories {
 public:
  /// Multithreaded factories that are already created. Raises when they cannot be.
  static std::shared_ptr<DXFactories> CreateForHolder();

  explicit DXFactories(bool multithreaded) : multithreaded(multithreaded) {}

  /// Makes all three anew, or leaves none. Objects from earlier ones stay valid.
  [[nodiscard]] HRESULT CreateFactories();
  void ReleaseFactories();
  bool IsCreated() const { return isCreated; }

  /// These raise E_NOT_VALID_STATE until the factories are created.
  const ID2D1Factory& D2DFactory() const;
  IDWriteFactory& DWriteFactory() const;
  const IWICImagingFactory& WicFactory() const;

 private:
  const bool multithreaded;
  bool isCreated = false;
  std::shared_ptr<ID2D1Factory> d2dFactory;
  std::shared_ptr<IDWriteFactory> dwriteFactory;
  std::shared_ptr<IWICImagingFactory> wicFactory;
};

}  // namespace VemraDX
