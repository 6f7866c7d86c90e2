#pragma once

#include "vemra/ink/IInkObjectDataSet.h"
#include "vemra/platform/base/Event.h"

namespace VemraDX {

/// An event with a sender and an argument, either of which may be null.
using ObjectEvent = Event<const std::shared_ptr<Object>&, const std::shared_ptr<Object>&>;

/// The host's store of ink. The same object must implement IInkDataSourceCallback.
class IInkDataSource {
 public:
  virtual ~IInkDataSource() = default;

  /// What the layer is to merge into its content. May be null.
  virtual std::shared_ptr<IInkObjectDataSet> DataSet() = 0;
  /// Raise it on the layer's thread, and not from a callback, to have DataSet loaded again.
  virtual ObjectEvent& DataSetChanged() = 0;
};

/// How a layer reports its edits to the store.
///
/// The calls come under the layer's lock: calling the layer back raises E_POSSIBLE_DEADLOCK, and
/// waiting for a thread that uses it never ends. The strokes are the live ones, and get a new Id
/// whenever they are restored. An exception passes out of the layer's method; the edit stays made.
class IInkDataSourceCallback {
 public:
  virtual ~IInkDataSourceCallback() = default;

  /// True commits the stroke. Otherwise it stays pending, on top, until a data set lists it.
  virtual bool StrokeAdded(const std::shared_ptr<IInkObject>& stroke) = 0;
  /// Undo or redo has brought objects back. The answer means the same.
  virtual bool ObjectsRestored(const std::shared_ptr<InkObjects>& objects) = 0;
  /// `cleared` marks erase-all, whose list leaves out base objects and holds only during the call.
  virtual void ObjectsRemoved(const std::shared_ptr<IIterable<Guid>>& ids, bool cleared) = 0;
};

}  // namespace VemraDX
