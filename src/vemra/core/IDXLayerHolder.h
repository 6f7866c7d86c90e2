#pragma once

#include <cstdint>
#include <memory>

#include "vemra/core/IDXLayer.h"

namespace VemraDX {

/// A stack of layers, each known by a Guid. A null layer is refused with invalid-argument.
class IDXLayerHolder {
 public:
  virtual ~IDXLayerHolder() = default;

  /// Any thread.
  virtual std::uint32_t LayerCount() const = 0;

  /// Puts the layer on top. It stays there also when creating its device objects raises.
  virtual Guid AddLayer(std::shared_ptr<IDXLayer> layer) = 0;

  /// Puts the layer in another's place and returns the other. An unknown Guid raises
  /// invalid-argument. When the old layer fails to release its device objects it keeps the place;
  /// when the new one fails to create its own, the place is already its.
  virtual std::shared_ptr<IDXLayer> ReplaceLayer(const Guid& id,
                                                 std::shared_ptr<IDXLayer> layer) = 0;

  /// An unknown Guid is ignored.
  virtual void RemoveLayer(const Guid& id) = 0;
};

}  // namespace VemraDX
