#pragma once

#include <atomic>
#include <limits>
#include <optional>

#include "vemra/core/IDXViewportOrder.h"
#include "vemra/ink/DXInkCache.h"
#include "vemra/ink/DXInkManager.h"
#include "vemra/ink/DXInkPoint.h"
#include "vemra/platform/ui/DependencyObject.h"

namespace VemraDX {

class DXInkStrokeTracker;

/// A layer to draw on, with undo and redo.
///
/// Load a data set first, even an empty one: it gives the canvas its size. Until then strokes are
/// ignored and the layer is not ready, so its holder draws nothing at all. Then call one of the
/// Begin methods, AddPoint for each position of the pointer, and EndStroke.
///
/// Use it on the thread that made it. An edit on another thread is made, and then raises
/// RPC_E_WRONG_THREAD. When the host's callback or data set raises, what was done so far stays and
/// is shown, but CanUndo, CanRedo and CanErase catch up only with the next edit.
class DXInkLayer final : public DependencyObject, public IDXViewportFollowLayer {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXInkLayer";

  /// The ink moves and scales with `viewportOrder`, such as the picture that it annotates.
  static std::shared_ptr<DXInkLayer> CreateInstance(
      const std::shared_ptr<DXResourceTransit>& transit,
      std::shared_ptr<IDXViewportOrder> viewportOrder);
  DXInkLayer(Key, const std::shared_ptr<DXResourceTransit>& transit,
             std::shared_ptr<IDXViewportOrder> viewportOrder);
  ~DXInkLayer() override;

  static void RegisterDependencyProperties();
  static const DependencyProperty<bool>& CanUndoProperty();
  static const DependencyProperty<bool>& CanRedoProperty();
  static const DependencyProperty<bool>& CanEraseProperty();
  static const DependencyProperty<bool>& IsDrawSuspendingProperty();
  static const DependencyProperty<double>& OpacityProperty();

  bool CanUndo() const { return GetValue(CanUndoProperty()); }
  bool CanRedo() const { return GetValue(CanRedoProperty()); }
  bool CanErase() const { return GetValue(CanEraseProperty()); }
  /// Hides the ink. It can still be edited.
  bool IsDrawSuspending() const { return GetValue(IsDrawSuspendingProperty()); }
  void IsDrawSuspending(bool value) { SetValue(IsDrawSuspendingProperty(), value); }
  double Opacity() const { return GetValue(OpacityProperty()); }
  void Opacity(double value) { SetValue(OpacityProperty(), value); }

  /// Negative until a data set has been loaded. Any thread.
  Size CanvasSize() const { return canvasSize; }
  /// Raised once for an edit that changed CanUndo, CanRedo or CanErase. Handlers may use the layer.
  ObjectEvent& Changed() { return changed; }

  /// Each ends the stroke in progress first. Widths and sizes are in 768ths of the canvas's shorter
  /// side. A marker is half transparent whatever its colour; other ink erases when its alpha is 0.
  void BeginEraserStroke(float width);
  void BeginLineStroke(Color color, float width);
  void BeginMarkerStroke(Color color, float width);
  void BeginPenStroke(Color color, float size);
  void BeginBrushStroke(Color color, float size);

  /// Points and `minDistance` are in the target's DIPs, as if the view were not zoomed or panned.
  /// A point is dropped when it is not finite or lies millions of units off the canvas, repeats
  /// the last timestamp, or goes on by no more than `minDistance`; and so are all while the target
  /// or the canvas has no area. Answers how many smoothed points the stroke gained.
  std::int32_t AddPoints(const std::shared_ptr<IIterable<DXInkPoint>>& points, float minDistance);
  std::int32_t AddPoint(DXInkPoint point, float minDistance);
  void EndStroke();

  /// These leave a stroke in progress alone.
  void Undo();
  void Redo();
  void EraseAll();

  /// Loads the source's data set, now and whenever it changes, and reports edits to it. A source
  /// that is no IInkDataSourceCallback raises invalid-cast and leaves the layer without one.
  void SetDataSource(std::shared_ptr<IInkDataSource> source);
  std::shared_ptr<IInkDataSource> DetachDataSource();

  /// All finished ink, as the live strokes. Any thread.
  std::shared_ptr<IInkObjectDataSet> GetDataSet();
  /// Merges a data set into the content. The history stays as it is.
  void LoadDataSet(const std::shared_ptr<IInkObjectDataSet>& dataSet);
  /// That of the data set loaded last; 0 before the first. Any thread.
  std::int64_t Version() const;

  /// The new layer shares the strokes, has no source or history, and belongs to the calling thread.
  std::shared_ptr<IDXViewportFollowLayer> CreateLayer(
      const std::shared_ptr<DXResourceTransit>& transit,
      std::shared_ptr<IDXViewportOrder> viewportOrder) override;

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

 private:
  /// What an edit did to the content, from the cheapest to show to the dearest.
  enum class Effect { None, Appended, Reordered };

  static constexpr float NoExtent = -std::numeric_limits<float>::infinity();

  void OnIsDrawSuspendingChanged();
  void OnOpacityChanged();
  void OnDataSetChanged();

  template <class MakeTracker>
  void BeginStroke(MakeTracker makeTracker);
  template <class GetPoints>
  std::int32_t Feed(GetPoints getPoints, float minDistance);
  /// Runs `change` under the lock, and has its effect shown.
  template <class Change>
  Effect Edit(Change change);
  void UpdateEditState();

  // These need `lock`.
  bool HasCanvas() const { return !(CanvasSize().Width < 0 || CanvasSize().Height < 0); }
  Effect Apply(const std::shared_ptr<DXInkOperation>& operation);
  Effect Merge(const IInkObjectDataSet& dataSet);
  void RequestRedraw(Effect effect);
  /// From the base size's fit into one area to its fit into another. Nothing when either is flat.
  std::optional<Matrix3x2F> MapBetweenFits(double fromWidth, double fromHeight, double toWidth,
                                           double toHeight) const;
  std::optional<Matrix3x2F> GetInputTransform() const;
  std::array<DXInkCache*, 4> Caches() {
    return {&viewCache, &baseCache, &maskCache, &composedCache};
  }
  void CreateCaches();
  void DropCaches();
  void NoteView(const DXDrawParams& params);
  Matrix3x2F GetDrawTransform(const DXDrawParams& params) const;
  bool UsesBaseCache() const { return drawParams.flag || drawParams.scaleX == 1; }
  const DXInkCache& ShownCache() const;
  Matrix3x2F ShownCacheTransform() const;
  bool RefreshInk(DXInkCache& cache, const DXDrawParams& params);
  bool RefreshMask();
  /// Whether a stroke in progress is shown, laid into a copy of the shown cache.
  bool ComposesLive() const;
  bool RefreshComposed();
  /// Paints `brush` through the mask, with the blend that the target has.
  void FillMask(ID2D1RenderTarget& target, const ID2D1SolidColorBrush& brush) const;

  ObjectEvent changed;
  const std::shared_ptr<IDXResources> resources;
  mutable CriticalSection lock;
  bool created = false;
  ChangeTracker changeCounter;
  // Neither of the two ink caches ever holds the stroke in progress. They hold the content, in
  // which a stroke arrives once, whole, when it ends; so a live picture ends up as a fresh one.
  /// Sharp under the present zoom.
  DXInkCache viewCache;
  /// Unzoomed, and stretched while the view moves, so that moving it draws no ink.
  DXInkCache baseCache;
  /// The coverage of the stroke in progress, shown over the ink cache in its colour. Its pieces
  /// are drawn as they come, and must not show where they overlap.
  DXInkCache maskCache{PixelFormat::A8};
  D2D1_COLOR_F maskColor;
  /// In the target's DIPs, what the pieces in the mask reached; not finite when that is unknown.
  D2D_RECT_F maskExtent = DXInkObject::NoBox;
  /// The shown ink cache with the stroke in progress laid into it, while ComposesLive.
  DXInkCache composedCache;
  /// What the composed copy was made from; nothing when it has to be made anew.
  struct ComposedSource {
    const DXInkCache* cache = nullptr;
    std::uint64_t version = 0;
    Matrix3x2F transform;
    bool operator==(const ComposedSource&) const = default;
  };
  std::optional<ComposedSource> composedSource;
  /// In the target's DIPs, what the mask has changed since the copy was brought up to date.
  D2D_RECT_F composedChange = DXInkObject::NoBox;
  DXInkManager manager;
  std::unique_ptr<DXInkStrokeTracker> tracker;
  const std::shared_ptr<IDXViewportOrder> viewportOrder;
  std::atomic<Size> canvasSize{Size{NoExtent, NoExtent}};
  /// From the canvas to the unzoomed target, as the caches have it.
  Matrix3x2F placement;
  DXDrawParams drawParams;
  bool suspendDrawn = false;
  bool suspendRequested = false;
  float opacity = 1;

  // Copies of the manager's state, so that reading it never waits for a pass.
  std::atomic<bool> canUndo{false};
  std::atomic<bool> canRedo{false};
  std::atomic<bool> canErase{false};

  // Used by the layer's own thread alone.
  std::shared_ptr<IInkDataSource> dataSource;
  Subscription dataSetChangedToken;
};

}  // namespace VemraDX
