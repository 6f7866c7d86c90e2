#pragma once

#include <mutex>

#include "vemra/core/SharedFunctions.h"
#include "vemra/ink/IInkObject.h"
#include "vemra/ink/PointList.h"
#include "vemra/ink/StrokePoints.h"

namespace VemraDX {

/// What the two public strokes have in common: an identity and a list of points. Any thread.
template <class StrokePoint>
class InkStroke : public Object, public IInkStroke, public IInkObject {
 public:
  void RenewId() {
    const std::lock_guard guard(idMutex);
    id = NewGuid();
  }

  /// Replaces the points, also for all clones. Bytes short of a whole point are ignored. A layer
  /// that has drawn the stroke may go on showing the old points.
  void SetPoints(std::span<const std::uint8_t> data) { points->AssignBytes(data); }

  std::uint32_t PointCount() const override { return points->Count(); }
  std::uint32_t PointDataSize() const override {
    return PointCount() * std::uint32_t{sizeof(StrokePoint)};
  }
  void GetPoints(std::span<std::uint8_t> buffer) const override { points->ReadBytes(buffer); }

  Guid Id() const override {
    const std::lock_guard guard(idMutex);
    return id;
  }

  /// For the stroke's drawing object.
  PointList<StrokePoint>& Points() const { return *points; }

 protected:
  explicit InkStroke(const Guid& id) : id(id) {}

  /// Completes a clone that nobody else has seen yet.
  std::shared_ptr<IInkObject> WithSharedPoints(std::shared_ptr<InkStroke> clone) const {
    clone->points = points;
    return clone;
  }

 private:
  // Snapshots carry the stroke to layers on other threads, while undo and redo renew its Id.
  mutable std::mutex idMutex;
  Guid id;
  std::shared_ptr<PointList<StrokePoint>> points = std::make_shared<PointList<StrokePoint>>();
};

}  // namespace VemraDX
