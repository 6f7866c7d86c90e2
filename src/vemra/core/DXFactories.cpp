/*
 * Makes the drawing, text and imaging factories as a set that exists whole or not at all.
 * CreateFactories drops the old set before making the new one, and each getter raises while its
 * factory is missing.
 */
#include "vemra/core/DXFactories.h"

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

template <class Factory>
Factory& Created(const std::shared_ptr<Factory>& factory) {
  if (!factory) throw Exception(E_NOT_VALID_STATE, "The factories have not been created");
  return *factory;
}

}  // namespace

std::shared_ptr<DXFactories> DXFactories::CreateForHolder() {
  // Multithreaded, so that Direct2D itself serializes calls from several threads.
  auto factories = std::make_shared<DXFactories>(true);
  ThrowIfFailed(factories->CreateFactories(), "Cannot create the graphics factories");
  return factories;
}

HRESULT DXFactories::CreateFactories() {
  ReleaseFactories();
  const HRESULT result = ToHResult([this] {
    d2dFactory = D2D1CreateFactory(multithreaded ? D2D1_FACTORY_TYPE_MULTI_THREADED
                                                 : D2D1_FACTORY_TYPE_SINGLE_THREADED);
    dwriteFactory = DWriteCreateFactory();
    return CreateInstanceFromApp(wicFactory);
  });
  // One factory may exist when the next one fails. It is dropped again, so no getter works on half
  // a set.
  if (Failed(result)) ReleaseFactories();
  isCreated = !Failed(result);
  return result;
}

void DXFactories::ReleaseFactories() {
  isCreated = false;
  d2dFactory.reset();
  dwriteFactory.reset();
  wicFactory.reset();
}

const ID2D1Factory& DXFactories::D2DFactory() const {
  return Created(d2dFactory);
}

IDWriteFactory& DXFactories::DWriteFactory() const {
  return Created(dwriteFactory);
}

const IWICImagingFactory& DXFactories::WicFactory() const {
  return Created(wicFactory);
}

}  // namespace VemraDX
