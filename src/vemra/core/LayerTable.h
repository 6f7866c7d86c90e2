#pragma once

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vemra/core/IDXLayer.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// The layers of a holder in their drawing order, with the rules of IDXLayerHolder. It has no lock;
/// only Count may be called while another thread uses it.
///
/// One layer's failure stays with that layer, whichever of its operations raised. The layer is
/// noted as failed and draws nothing; the others are drawn, and no call of a pass raises. A failed
/// layer is tried again:
/// - by the next sweep that makes or fits objects, which makes it anew (also one whose device work
///   failed and that the passes have let back in, since it may still lack objects);
/// - by the passes: at once when it turns dirty (its own setter may have mended it), in every pass
///   while it stays dirty (a setter cannot make it dirtier, and its Update, which is all that is
///   tried until it answers ready, shows whether it is back), and otherwise in the next pass and
///   then every few seconds. A layer whose Draw raised is tried only at once and every few
///   seconds, since only a frame can show that it is back; so a layer that keeps failing costs an
///   idle holder a call in each pass and a frame now and then at the most. It is back once it has
///   been drawn.
///
/// The host hears of a failure once. Its own calls on the table (Add, Replace, Remove, Clear)
/// raise what failed in them; for the rest, a holder runs the work of a host's call through
/// SweepForHost, which raises the first failure that the work met and that the host has not heard
/// of. What a display or the device does on its own raises nothing.
class LayerTable {
 public:
  /// How the layers answered Update.
  enum class Readiness {
    NotReady,  ///< A layer is not ready: nothing may be drawn in this pass.
    Ready,
    Changed,  ///< Ready, and a failed layer came back or one dropped out, so the picture changes.
  };

  /// Every change sets `redraw`, also one that fails half-way, and so does a layer that fails.
  explicit LayerTable(bool& redraw) : redraw(redraw) {}

  std::uint32_t Count() const { return count; }
  /// -1 when absent.
  std::int32_t IndexOf(const Guid& id) const;

  /// A layer whose objects cannot be made stays in the table, noted as failed, and the failure is
  /// raised.
  Guid Add(std::shared_ptr<IDXLayer> layer);
  /// When the old layer fails to release, the table is unchanged and the old layer noted.
  std::shared_ptr<IDXLayer> Replace(const Guid& id, std::shared_ptr<IDXLayer> layer);
  /// Returns the layer, or null, so that the holder can drop it outside its lock.
  std::shared_ptr<IDXLayer> Remove(const Guid& id);
  /// Empties the table, then releases every layer that was in it from the bottom, also those after
  /// one that fails, and raises the first failure at the end.
  void Clear();

  /// The sweeps of a holder's device work: each calls every layer from the bottom and raises
  /// nothing. A failed layer is made anew by the create and ensure sweeps.
  void ReleaseAll();
  void CreateAll();
  void EnsureAll();
  /// Makes anew only the failed layers, for a holder that is about to draw on its host's call.
  void RemakeFailed();

  /// The failure of the first layer that failed since the last SweepForHost and that the host has
  /// not heard of, or null. The host counts as having heard of it from then on.
  [[nodiscard]] std::exception_ptr TakeNewFailure();

  /// Runs the work of one host call, then raises the first failure that the work met and that the
  /// host has not heard of, also when an event of the display met the same failure before.
  template <class Work>
  void SweepForHost(Work&& work) {
    newlyFailed.clear();
    std::forward<Work>(work)();
    if (const auto failure = TakeNewFailure()) std::rethrow_exception(failure);
  }

  // A pass: IsAnyDirty, then, when the holder redraws or a failed layer is due to be tried again,
  // Update, and Draw when that answers ready.

  /// Asks every layer, also when the answer is already known, so that all of them see the time.
  /// A failed layer's answer only decides whether it is tried again in this pass.
  bool IsAnyDirty(double seconds);
  /// Whether the last IsAnyDirty chose a failed layer to be tried again.
  bool HasRetries() const;
  /// Stops at the first working layer that is not ready. Failed layers are passed over, but for
  /// those being tried again.
  Readiness Update(DXDrawParams params);
  /// Clears the target and draws every layer that works. When a layer raises, it is noted and the
  /// drawing starts again without it, so that nothing of it is shown. Returns the result of ending
  /// the drawing.
  [[nodiscard]] HRESULT Draw(ID2D1DeviceContext& context);

 private:
  /// Which kind of call raised. The host hears of each kind once, until a call of that kind works.
  enum class Stage { None, Device, Dirty, Update, Draw };

  struct Entry {
    std::shared_ptr<IDXLayer> layer;
    /// What its last failing call raised; null while it works.
    std::exception_ptr failure;
    /// Its device work failed, so it may lack objects: the next sweep makes it anew, also when a
    /// pass has let it back in.
    bool needsRemake = false;
    Stage failedIn = Stage::None;
    Stage heard = Stage::None;
    /// Passes until a failed layer is tried again.
    int passesToRetry = 0;
    bool wasDirty = false;
    /// Chosen to be tried again in this pass.
    bool retrying = false;
  };

  /// Notes the exception in flight on the entry.
  void Fail(const Guid& id, Entry& entry, Stage stage);
  /// A try of a failed layer did not bring it back.
  static void WaitLonger(Entry& entry);
  static void Succeeded(Entry& entry, Stage stage);
  /// Calls `operation` on the entry and notes how it went. Answers whether it raised.
  bool Attempt(const Guid& id, Entry& entry, void (IDXLayer::*operation)());
  /// Raises the entry's failure to the host.
  [[noreturn]] static void Raise(Entry& entry);
  void Sweep(void (IDXLayer::*operation)(), bool remakeFailed);
  bool CallDraw(const Guid& id, Entry& entry);
  /// False when a layer raised.
  bool DrawEach();

  bool& redraw;
  std::map<Guid, Entry> layers;
  std::vector<Guid> layerOrder;
  /// Layers that failed since the last SweepForHost.
  std::vector<Guid> newlyFailed;
  std::atomic<std::uint32_t> count{0};
};

}  // namespace VemraDX
