#pragma once

#include <memory>

#include "vemra/export/IDXMovieItem.h"

namespace example {

/// A host operation that has its result already, for a clip whose content is at hand.
template <class T>
std::shared_ptr<VemraDX::DXHostOperation<T>> Completed(T value) {
  auto operation = std::make_shared<VemraDX::DXHostOperation<T>>();
  operation->Complete(std::move(value));
  return operation;
}

}  // namespace example
