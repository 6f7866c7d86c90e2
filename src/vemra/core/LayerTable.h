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
/// One layer's failure stays with that layer. A layer whose device operation raised is noted as
/// failed: it draws nothing and holds back no pass, and it is made anew at the next sweep, until
/// one succeeds for it. The host's own calls (Add, Replace, Remove, Clear) raise what failed in
/// them; a sweep never raises, and keeps what it left failing for TakeNewFailure.
class LayerTable {
 public:
  /// Every change sets `redraw`, also one that fails half-way.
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

  /// The failure of the first layer that the sweeps since the last call left failed, or null.
  /// A holder whose host caused the sweeps raises it; one whose display caused them drops it.
  /// A layer that has failed ever since the host heard of it is not reported again.
  [[nodiscard]] std::exception_ptr TakeNewFailure();

  /// Runs the sweeps of one host call, then raises the first failure that they left and that the
  /// host has not heard of.
  template <class Work>
  void SweepForHost(Work&& work) {
    (void)TakeNewFailure();
    std::forward<Work>(work)();
    if (const auto failure = TakeNewFailure()) std::rethrow_exception(failure);
  }

  /// Asks every layer, also when the answer is already known, so that all of them see the time.
  bool IsAnyDirty(double seconds) const;

  /// Stops at the first layer that is not ready, and answers false then. Failed layers are passed.
  bool Update(DXDrawParams params) const;

  /// Clears the target and draws every layer but the failed ones. Returns the result of ending the
  /// drawing, which is also ended when a layer raises.
  [[nodiscard]] HRESULT Draw(ID2D1DeviceContext& context) const;

 private:
  struct Entry {
    std::shared_ptr<IDXLayer> layer;
    /// What its last device operation raised; null while it works.
    std::exception_ptr failure;
    /// The host has heard of this failure, and is not told again until the layer has been made.
    bool reported = false;
  };

  /// Calls `operation` on the entry and notes how it went. Answers whether it raised.
  bool Attempt(Entry& entry, void (IDXLayer::*operation)());
  /// Raises the entry's failure to the host.
  [[noreturn]] static void Raise(Entry& entry);
  void Sweep(void (IDXLayer::*operation)(), bool remakeFailed);
  bool& redraw;
  std::map<Guid, Entry> layers;
  std::vector<Guid> layerOrder;
  /// Layers that a sweep noted as failed since the last TakeNewFailure.
  std::vector<Guid> newlyFailed;
  std::atomic<std::uint32_t> count{0};
};

}  // namespace VemraDX
