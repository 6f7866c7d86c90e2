/*
 * Gives the ink tests short ways to build strokes and data sets, to play the host, and to draw.
 * Strokes turn into byte vectors and back, as they would for a host that saves and restores them.
 * A DataSetContent describes what a layer is to load, and HostDataSet serves it through the
 * interface that the layer reads. Store receives the callbacks of a layer and can accept, decline
 * or throw. TestInk holds a layer and the clock for its input, while Rendered draws a data set
 * with a renderer of its own.
 */
#pragma once

#include <algorithm>
#include <cstring>

#include "support/Expect.h"
#include "support/Picture.h"
#include "vemra/VemraDX.h"

namespace VemraDX::test {

using Stroke = std::shared_ptr<IInkObject>;
using Strokes = std::vector<Stroke>;
using Ids = std::vector<Guid>;
using Path = std::vector<D2D_POINT_2F>;

template <class Iterable>
auto ToVector(const std::shared_ptr<Iterable>& iterable) {
  // The element type is whatever Current() returns, so one helper serves lists of strokes and
  // lists of ids.
  std::vector<decltype(iterable->First()->Current())> result;
  for (const auto& item : Items(iterable)) result.push_back(item);
  return result;
}

template <class StrokePoint>
std::vector<std::uint8_t> BytesOf(const std::vector<StrokePoint>& points) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(points.data());
  return {first, first + points.size() * sizeof(StrokePoint)};
}

inline std::vector<std::uint8_t> BytesOf(const Stroke& object) {
  // The cast to a reference throws std::bad_cast for an ink object that is no stroke.
  const auto& stroke = dynamic_cast<const IInkStroke&>(*object);
  // GetPoints fills the buffer it is given and cannot grow it, so the buffer needs its full size
  // first.
  std::vector<std::uint8_t> bytes(stroke.PointDataSize());
  stroke.GetPoints(bytes);
  return bytes;
}

template <class StrokePoint = D2D_POINT_2F>
std::vector<StrokePoint> PointsOf(const Stroke& stroke) {
  const auto bytes = BytesOf(stroke);
  // StrokePoint must have the layout that the stroke stores, because this division rounds down
  // while the copy below takes every byte. For example, 24 bytes are three D2D_POINT_2F or two
  // THICK_POINT_2F.
  std::vector<StrokePoint> points(bytes.size() / sizeof(StrokePoint));
  // An empty vector may have a null data(), which memcpy does not allow even for zero bytes.
  if (!bytes.empty()) std::memcpy(points.data(), bytes.data(), bytes.size());
  return points;
}

inline std::shared_ptr<ConstantWidthStroke> Line(Color color = Red, const Path& path = {},
                                                 float width = 10) {
  auto stroke = ConstantWidthStroke::CreateLineStroke(color, width);
  stroke->SetPoints(BytesOf(path));
  return stroke;
}

/// What a host gets back that has stored a stroke's fields and bytes.
inline Stroke Restored(const Stroke& stroke) {
  // Takes auto because the two kinds of stroke have different types; both offer SetPoints and
  // convert to Stroke.
  const auto filled = [&](auto copy) -> Stroke {
    copy->SetPoints(BytesOf(stroke));
    return copy;
  };
  if (stroke->Kind() == InkObjectKind::ConstantWidthStroke) {
    const auto& line = dynamic_cast<const IConstantWidthStroke&>(*stroke);
    return filled(ConstantWidthStroke::CreateInstance(stroke->Id(), line.StrokeType(), line.Color(),
                                                      line.Width()));
  }
  // Whatever is not a constant-width stroke is taken for a variable-width one; any other kind
  // makes this cast throw.
  const auto& pen = dynamic_cast<const IVariableWidthStroke&>(*stroke);
  return filled(VariableWidthStroke::CreateInstance(stroke->Id(), pen.StrokeType(), pen.Color()));
}

/// Gives its items, and raises E_ACCESSDENIED in place of the end.
template <class T>
class FailingIterable final : public IndexedIterable<T> {
 public:
  explicit FailingIterable(std::vector<T> items) : items(std::move(items)) {}
  // One more than there are items, so that a reader goes on to the index that throws. With two
  // items the size is 3: indices 0 and 1 give items, index 2 fails.
  std::uint32_t Size() const override { return static_cast<std::uint32_t>(items.size()) + 1; }

 private:
  T ItemAt(std::uint32_t index) const override {
    if (index == items.size()) throw Exception(E_ACCESSDENIED, "The test's list fails");
    return items[index];
  }

  std::vector<T> items;
};

/// On this canvas a host's widths are canvas units.
inline constexpr Size TestCanvas{1536, 768};

// An aggregate with defaults, so a test names just the fields it cares about, as in
// DataSet({.canvas = {1536, 1024}}).
struct DataSetContent {
  Strokes base;
  Strokes objects;
  Ids removed;
  bool clearBase = false;
  bool failAfterObjects = false;
  Size canvas = TestCanvas;
  std::int64_t version = 1;
};

/// A host's own data set, which can have base objects.
class HostDataSet final : public IInkObjectDataSet {
 public:
  explicit HostDataSet(DataSetContent content) : content(std::move(content)) {}

  std::int64_t Version() const override { return content.version; }
  Size CanvasSize() const override { return content.canvas; }
  // Each call builds a new list from the constant content, though the strokes in it are shared.
  std::shared_ptr<InkObjects> Objects() const override {
    if (content.failAfterObjects) return std::make_shared<FailingIterable<Stroke>>(content.objects);
    return Vector<Stroke>::CreateInstance(content.objects);
  }
  std::shared_ptr<IIterable<Guid>> RemovedIds() const override {
    return Vector<Guid>::CreateInstance(content.removed);
  }
  bool ClearBaseObjects() const override { return content.clearBase; }
  std::shared_ptr<InkObjects> BaseObjects() const override {
    return Vector<Stroke>::CreateInstance(content.base);
  }
  // A layer is not expected to ask for this or the next two; throwing makes such a call show up
  // instead of giving it a plausible answer.
  std::int64_t BaseVersion() const override { throw std::logic_error("Not for layers"); }
  bool HasBaseObjects() const override { throw std::logic_error("Not for layers"); }
  std::shared_ptr<InkObjects> CreateObjectMap() const override {
    throw std::logic_error("Not for layers");
  }

 private:
  const DataSetContent content;
};

inline std::shared_ptr<IInkObjectDataSet> DataSet(DataSetContent content = {}) {
  return std::make_shared<HostDataSet>(std::move(content));
}

/// A host's store, which notes what it is told.
class Store final : public IInkDataSource, public IInkDataSourceCallback {
 public:
  enum Answer { Accept, Decline, Fail };

  std::shared_ptr<IInkObjectDataSet> DataSet() override { return dataSet; }
  ObjectEvent& DataSetChanged() override { return changed; }

  bool StrokeAdded(const Stroke& stroke) override { return Note("added", {stroke->Id()}); }
  bool ObjectsRestored(const std::shared_ptr<InkObjects>& objects) override {
    Ids restored;
    for (const Stroke& object : Items(objects)) restored.push_back(object->Id());
    return Note("restored", restored);
  }
  // There is no result to give here, so Decline acts like Accept, while Fail still throws.
  void ObjectsRemoved(const std::shared_ptr<IIterable<Guid>>& removed, bool cleared) override {
    Note(cleared ? "cleared" : "removed", ToVector(removed));
  }

  std::shared_ptr<IInkObjectDataSet> dataSet;
  Answer answer = Accept;
  // Starts as a lambda that does nothing, since Note calls it without a check and an empty
  // std::function would throw.
  std::function<void()> duringCall = [] {};
  using Call = std::pair<std::string, Ids>;
  Call lastCall;

 private:
  // The order matters: the call is noted first, so duringCall can already read lastCall, and the
  // answer is read last, so duringCall can still change it. A failing call is noted too.
  bool Note(const char* name, Ids ids) {
    lastCall = {name, std::move(ids)};
    duringCall();
    if (answer == Fail) throw Exception(E_ACCESSDENIED, "The test's store fails");
    return answer == Accept;
  }

  ObjectEvent changed;
};

/// An ink layer with an empty TestCanvas, that fills a target of the same shape.
class TestInk {
 public:
  explicit TestInk(const std::shared_ptr<DXResourceTransit>& transit,
                   std::shared_ptr<IDXViewportOrder> order = DXViewportOrder::CreateInstance({2,
                                                                                              1}))
      : ink(DXInkLayer::CreateInstance(transit, std::move(order))) {
    ink->LoadDataSet(DataSet());
  }

  /// Feeds the stroke in progress, a point every 10 ms.
  std::int32_t Move(const Path& path) {
    std::int32_t gained = 0;
    // The clock advances before each point and is never reset, so the first point comes at 10'000
    // microseconds, and a later stroke carries on from the one before.
    for (const auto& [x, y] : path) gained += ink->AddPoint({x, y, now += 10'000}, 0);
    return gained;
  }

  /// The same along a row, from x = 20 to 180 in small steps.
  void MoveAlongRow(float y) {
    // Makes 41 points, both ends included, each fed by its own call.
    for (float x = 20; x <= 180; x += 4) Move({{x, y}});
  }

  Stroke DrawRow(float y = 50, Color color = Red) {
    ink->BeginLineStroke(color, 80);
    const Strokes before = Content();
    MoveAlongRow(y);
    ink->EndStroke();
    const Strokes after = Content();
    // Strokes are compared by pointer. If the old content is unchanged at the front, the first
    // difference is the new stroke; the stroke must have been stored, or there is nothing to
    // dereference.
    return *std::ranges::mismatch(before, after).in2;
  }

  Strokes Content() const { return ToVector(ink->GetDataSet()->Objects()); }

  const std::shared_ptr<DXInkLayer> ink;

 private:
  std::uint64_t now = 0;
};

/// A fresh rendering of a region of the canvas, at 200 x 100.
inline Picture Rendered(const std::shared_ptr<IInkObjectDataSet>& dataSet,
                        Rect region = {0, 0, TestCanvas.Width, TestCanvas.Height}) {
  // By default one pixel covers 7.68 canvas units each way, since 1536 / 200 and 768 / 100 are
  // equal and nothing is stretched.
  const auto renderer = DXImageRenderer::CreateInstance(200, 100);
  renderer->AddLayer(DXInstantInkLayer::CreateInstance(
      renderer->GetResourceTransit(), dataSet, region.X, region.Y, region.Width, region.Height));
  return Picture::Of(*renderer);
}

}  // namespace VemraDX::test
