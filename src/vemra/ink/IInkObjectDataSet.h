#pragma once

#include "vemra/ink/IInkObject.h"

namespace VemraDX {

/// Ink to load into a layer, or a snapshot of one. Hosts can implement it; a live layer reads it
/// under its lock. A null iterable counts as empty.
class IInkObjectDataSet {
 public:
  virtual ~IInkObjectDataSet() = default;

  /// The host's own number for this content. A live layer only keeps it.
  virtual std::int64_t Version() const = 0;
  /// For the host alone.
  virtual std::int64_t BaseVersion() const = 0;
  /// The space of the strokes' coordinates. With a negative width nothing can be drawn.
  virtual Size CanvasSize() const = 0;
  /// To add or replace, bottom first.
  virtual std::shared_ptr<InkObjects> Objects() const = 0;
  /// To take out afterwards. Base objects are not affected.
  virtual std::shared_ptr<IIterable<Guid>> RemovedIds() const = 0;
  /// Whether the layer drops its base objects instead of adding BaseObjects.
  virtual bool ClearBaseObjects() const = 0;
  /// These lie beneath all others.
  virtual std::shared_ptr<InkObjects> BaseObjects() const = 0;
  /// For the host alone.
  virtual bool HasBaseObjects() const = 0;
  /// For the host alone: an InkObjectMap of Objects less RemovedIds.
  virtual std::shared_ptr<InkObjects> CreateObjectMap() const = 0;
};

}  // namespace VemraDX
