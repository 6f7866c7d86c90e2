// The host's side of the layer: strokes, edits and data sets. DXInkLayerDrawing.cpp has the rest.

#include "vemra/ink/DXInkLayer.h"

#include <algorithm>

#include "vemra/ink/DXInkStrokeTracker.h"
#include "vemra/ink/InkObjectDataSet.h"

namespace VemraDX {
namespace {

// A host's widths count in these parts of the canvas's shorter side.
constexpr float StrokeUnitsPerCanvas = 768;

std::unique_ptr<DXInkStrokeTracker> Track(const std::shared_ptr<IDXResources>& resources,
                                          const std::shared_ptr<ConstantWidthStroke>& stroke) {
  return std::make_unique<DXConstantWidthStrokeTracker>(
      std::make_shared<DXConstantWidthStroke>(resources, stroke));
}

std::unique_ptr<DXInkStrokeTracker> Track(const std::shared_ptr<IDXResources>& resources,
                                          VariableWidthStrokeType type, Color color,
                                          std::unique_ptr<IWidthCalculator> calculator) {
  const auto stroke = VariableWidthStroke::CreateInstance(NewGuid(), type, color);
  return std::make_unique<DXVariableWidthStrokeTracker>(
      std::make_shared<DXVariableWidthStroke>(resources, stroke), std::move(calculator));
}

}  // namespace

std::shared_ptr<DXInkLayer> DXInkLayer::CreateInstance(
    const std::shared_ptr<DXResourceTransit>& transit,
    std::shared_ptr<IDXViewportOrder> viewportOrder) {
  return std::make_shared<DXInkLayer>(Key{}, transit, std::move(viewportOrder));
}

DXInkLayer::DXInkLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
                       std::shared_ptr<IDXViewportOrder> viewportOrder)
    : resources(ResourcesOf(transit)),
      viewportOrder(NotNull(std::move(viewportOrder), "viewport order")) {}

// Defined here because the header only declares DXInkStrokeTracker, and destroying the unique_ptr
// to it needs the whole type.
DXInkLayer::~DXInkLayer() = default;

std::shared_ptr<IDXViewportFollowLayer> DXInkLayer::CreateLayer(
    const std::shared_ptr<DXResourceTransit>& transit, std::shared_ptr<IDXViewportOrder> order) {
  // The snapshot is taken under this layer's lock and loaded under the new layer's, one after the
  // other, so the two locks are not held together here. A stroke in progress is not part of it.
  const auto snapshot = GetDataSet();
  auto layer = CreateInstance(transit, std::move(order));
  layer->LoadDataSet(snapshot);
  return layer;
}

// Properties

void DXInkLayer::RegisterDependencyProperties() {
  // Each getter registers its property when its static is first initialised, so calling them all
  // is enough to register them.
  CanUndoProperty();
  CanRedoProperty();
  CanEraseProperty();
  IsDrawSuspendingProperty();
  OpacityProperty();
}

const DependencyProperty<bool>& DXInkLayer::CanUndoProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXInkLayer>(L"CanUndo", false);
  return property;
}

const DependencyProperty<bool>& DXInkLayer::CanRedoProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXInkLayer>(L"CanRedo", false);
  return property;
}

const DependencyProperty<bool>& DXInkLayer::CanEraseProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXInkLayer>(L"CanErase", false);
  return property;
}

const DependencyProperty<bool>& DXInkLayer::IsDrawSuspendingProperty() {
  static const auto& property = DependencyProperty<bool>::Register<DXInkLayer>(
      L"IsDrawSuspending", false, &DXInkLayer::OnIsDrawSuspendingChanged);
  return property;
}

const DependencyProperty<double>& DXInkLayer::OpacityProperty() {
  static const auto& property = DependencyProperty<double>::Register<DXInkLayer>(
      L"Opacity", 1.0, &DXInkLayer::OnOpacityChanged);
  return property;
}

// Copies the property into a field that the drawing passes read under the lock. No redraw is
// requested, because IsDirty compares this field with what was last drawn.
void DXInkLayer::OnIsDrawSuspendingChanged() {
  const std::lock_guard guard(lock);
  suspendRequested = IsDrawSuspending();
}

void DXInkLayer::OnOpacityChanged() {
  const std::lock_guard guard(lock);
  opacity = static_cast<float>(Opacity());
  // Draw applies the opacity when it shows a finished bitmap, so a new pass is enough and no cache
  // has to be painted again.
  changeCounter.Request();
}

// Edits

template <class Change>
DXInkLayer::Effect DXInkLayer::Edit(Change change) {
  const std::lock_guard guard(lock);
  // When the host's code fails half way, anything may have changed.
  Effect effect = Effect::Reordered;
  // Declared after the guard, so it runs before the lock is released, on return as well as on an
  // exception. The flags it copies are published later by UpdateEditState, outside the lock.
  const ScopeExit conclude([&] {
    RequestRedraw(effect);
    canUndo = manager.history.CanUndo();
    canRedo = manager.history.CanRedo();
    canErase = manager.HasObjects();
  });
  effect = change();
  return effect;
}

// Call this without the lock, since it runs the host's handlers and those may use the layer. All
// three properties are set before the event is raised, so a handler sees them agree.
void DXInkLayer::UpdateEditState() {
  // An observer may drop the host's last reference.
  const auto self = Share(this);
  bool anyChanged = false;
  const auto update = [&](const DependencyProperty<bool>& property, bool value) {
    // Compared before SetValue, as afterwards the two would be equal.
    anyChanged |= GetValue(property) != value;
    SetValue(property, value);
  };
  update(CanUndoProperty(), canUndo);
  update(CanRedoProperty(), canRedo);
  update(CanEraseProperty(), canErase);
  if (anyChanged) changed.Raise(self, nullptr);
}

void DXInkLayer::Undo() {
  // With nothing to undo the history gives null, which Apply turns into Effect::None, so nothing
  // is redrawn.
  Edit([this] { return Apply(manager.history.Undo()); });
  UpdateEditState();
}

void DXInkLayer::Redo() {
  Edit([this] { return Apply(manager.history.Redo()); });
  UpdateEditState();
}

void DXInkLayer::EraseAll() {
  Edit([this] { return manager.Clear() ? Effect::Reordered : Effect::None; });
  UpdateEditState();
}

DXInkLayer::Effect DXInkLayer::Apply(const std::shared_ptr<DXInkOperation>& operation) {
  if (!operation) return Effect::None;
  manager.ApplyOperation(operation);
  // Whatever the operation did, both ink caches are cleared and painted anew.
  return Effect::Reordered;
}

// Strokes

template <class MakeTracker>
void DXInkLayer::BeginStroke(MakeTracker makeTracker) {
  // Comes before the lock, because ending a stroke may run the host's handlers. It happens even
  // when the new stroke is then ignored for want of a canvas.
  EndStroke();
  const std::lock_guard guard(lock);
  if (!HasCanvas()) return;
  // On a canvas of 1536 by 1024 the unit is 1024 / 768, about 1.33, so a line of width 6 becomes 8
  // canvas units wide.
  const float strokeUnit = std::min(CanvasSize().Width, CanvasSize().Height) / StrokeUnitsPerCanvas;
  tracker = makeTracker(strokeUnit);
  // CreateCaches does this only for a tracker that exists when it runs, so one that begins later
  // has to be given its resources here.
  tracker->CreateDeviceResources();
  // Clears the mask of the stroke before, while the ink caches keep what they hold.
  RequestRedraw(Effect::Appended);
}

void DXInkLayer::BeginEraserStroke(float width) {
  BeginStroke([&](float unit) {
    return Track(resources, ConstantWidthStroke::CreateEraserStroke(width * unit));
  });
}

void DXInkLayer::BeginLineStroke(Color color, float width) {
  BeginStroke([&](float unit) {
    return Track(resources, ConstantWidthStroke::CreateLineStroke(color, width * unit));
  });
}

void DXInkLayer::BeginMarkerStroke(Color color, float width) {
  BeginStroke([&](float unit) {
    return Track(resources, ConstantWidthStroke::CreateMarkerStroke(color, width * unit));
  });
}

void DXInkLayer::BeginPenStroke(Color color, float size) {
  BeginStroke([&](float unit) {
    return Track(resources, VariableWidthStrokeType::Pen, color,
                 std::make_unique<PenWidthCalculator>(size, unit));
  });
}

void DXInkLayer::BeginBrushStroke(Color color, float size) {
  BeginStroke([&](float unit) {
    return Track(resources, VariableWidthStrokeType::Brush, color,
                 std::make_unique<BrushWidthCalculator>(size, unit));
  });
}

std::optional<Matrix3x2F> DXInkLayer::GetInputTransform() const {
  if (!viewportOrder->HasSize()) return Matrix3x2F::Identity();
  // Goes from the target back to the base size and on to the canvas. With a base of 800 by 600, a
  // target of 400 by 300 and a canvas of 1600 by 1200 the scale is 4, so the point (100, 50) lands
  // on (400, 200).
  return MapBetweenFits(resources->GetWidth(), resources->GetHeight(), CanvasSize().Width,
                        CanvasSize().Height);
}

template <class GetPoints>
std::int32_t DXInkLayer::Feed(GetPoints getPoints, float minDistance) {
  const std::lock_guard guard(lock);
  if (!tracker || !HasCanvas()) return 0;
  const auto toCanvas = GetInputTransform();
  if (!toCanvas) return 0;

  std::int32_t gained = 0;
  // Also when the host's iterator fails after some points.
  const ScopeExit show([&] {
    if (gained == 0) return;
    // Asks for additions only. RequestRedraw would clear the mask too, and the whole stroke would
    // be drawn again for each batch of points.
    for (DXInkCache* cache : Caches()) cache->BumpSecondCacheVersion();
    changeCounter.Request();
  });
  for (const DXInkPoint& point : getPoints()) {
    const auto [x, y] = toCanvas->TransformPoint({point.X, point.Y});
    // The distance is scaled like the points: at a scale of 4, a minimum of 2 DIPs is 8 canvas
    // units.
    gained += tracker->AddPoint({x, y, point.Timestamp}, minDistance * toCanvas->m22);
  }
  return gained;
}

std::int32_t DXInkLayer::AddPoints(const std::shared_ptr<IIterable<DXInkPoint>>& points,
                                   float minDistance) {
  return Feed([&] { return Items(points); }, minDistance);
}

std::int32_t DXInkLayer::AddPoint(DXInkPoint point, float minDistance) {
  return Feed([&] { return std::array{point}; }, minDistance);
}

void DXInkLayer::EndStroke() {
  const Effect effect = Edit([this] {
    if (!tracker) return Effect::None;
    // The tracker is taken out of the layer first, so no stroke stays in progress even if ending
    // it raises.
    const auto stroke = std::exchange(tracker, nullptr)->EndStroke();
    return manager.AddStroke(stroke) ? Effect::Reordered : Effect::Appended;
  });
  // BeginStroke comes here each time, often with no stroke to end, and then there is nothing to
  // publish.
  if (effect != Effect::None) UpdateEditState();
}

// Data sets

void DXInkLayer::SetDataSource(std::shared_ptr<IInkDataSource> source) {
  DetachDataSource();
  if (!source) return;
  auto callback = Query<IInkDataSourceCallback>(
      source, "An ink data source must also implement IInkDataSourceCallback");
  // The handler holds the layer weakly, so a subscribed source does not keep the layer alive.
  dataSetChangedToken = source->DataSetChanged().Subscribe(WeakHandler(
      Weak(this), [](DXInkLayer& layer, const auto&, const auto&) { layer.OnDataSetChanged(); }));
  manager.callback = std::move(callback);
  dataSource = std::move(source);
  OnDataSetChanged();
}

std::shared_ptr<IInkDataSource> DXInkLayer::DetachDataSource() {
  dataSetChangedToken.Reset();
  manager.callback.reset();
  return std::exchange(dataSource, nullptr);
}

void DXInkLayer::OnDataSetChanged() {
  // The local copy keeps the source alive while its data set loads, even if a handler detaches it
  // meanwhile.
  if (const auto source = dataSource) LoadDataSet(source->DataSet());
}

std::shared_ptr<IInkObjectDataSet> DXInkLayer::GetDataSet() {
  const std::lock_guard guard(lock);
  // Objects, version and size are read under one lock, so they describe the same state.
  return InkObjectDataSet::CreateInstance(manager.ExportObjects(), manager.version, canvasSize);
}

void DXInkLayer::LoadDataSet(const std::shared_ptr<IInkObjectDataSet>& dataSet) {
  if (dataSet && Edit([&] { return Merge(*dataSet); }) != Effect::None) UpdateEditState();
}

// The effect only rises: after one Reordered, later additions leave it there. Removals come last,
// so an id listed both in Objects and in RemovedIds ends up removed.
DXInkLayer::Effect DXInkLayer::Merge(const IInkObjectDataSet& dataSet) {
  Effect effect = Effect::None;
  const auto load = [&](const std::shared_ptr<InkObjects>& objects, auto insert) {
    for (const auto& object : Items(objects)) {
      auto drawing = CreateDXInkObject(resources, object);
      // An object that yields no drawing is skipped, and the rest still load.
      if (!drawing) continue;
      const bool reordered = (manager.*insert)(std::move(drawing));
      effect = std::max(effect, reordered ? Effect::Reordered : Effect::Appended);
    }
  };

  manager.version = dataSet.Version();
  const Size size = dataSet.CanvasSize();
  // A new size moves all ink on the target, so it counts as Reordered even if no object changed.
  if (canvasSize.exchange(size) != size) effect = Effect::Reordered;
  // When the data set asks to clear the base objects, any that it carries itself are not read.
  if (!dataSet.ClearBaseObjects()) {
    load(dataSet.BaseObjects(), &DXInkManager::InsertObject);
  } else if (manager.ClearBaseObjects()) {
    effect = Effect::Reordered;
  }
  load(dataSet.Objects(), &DXInkManager::MoveObjectToFirst);
  for (const Guid& id : Items(dataSet.RemovedIds())) {
    if (manager.RemoveObjectById(id)) effect = Effect::Reordered;
  }
  return effect;
}

std::int64_t DXInkLayer::Version() const {
  const std::lock_guard guard(lock);
  return manager.version;
}

}  // namespace VemraDX
