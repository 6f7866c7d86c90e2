#pragma once

#include <atomic>
#include <limits>
#include <mutex>
#include <string>

#include "vemra/core/DXResourceTransit.h"
#include "vemra/core/IDXLayer.h"

namespace VemraDX::test {

/// The calls that some layers received, in order. Any thread.
class CallLog {
 public:
  void Add(const std::string& call);
  /// What was added since the last time, as "a.IsDirty b.IsDirty".
  std::string Take();

 private:
  std::mutex mutex;
  std::string calls;
};

/// Fills the target with a colour under the view's matrix, notes its calls, and misbehaves on
/// demand.
class RecordingLayer final : public IDXLayer {
 public:
  enum Operation { None, Release, Create, Ensure, Dirty, Prepare, Paint };

  RecordingLayer(const std::shared_ptr<DXResourceTransit>& transit, Color color,
                 std::string name = "", std::shared_ptr<CallLog> log = nullptr);

  void ReleaseDeviceResources() override;
  void CreateDeviceResources() override;
  void EnsureDeviceResources() override;
  bool IsDirty(double seconds) override;
  bool Update(DXDrawParams params) override;
  void Draw() override;

  DXDrawParams LastParams() const;

  std::atomic<Color> color;
  std::atomic<bool> dirty{false};  ///< Cleared by Draw.
  std::atomic<bool> alwaysDirty{false};
  std::atomic<bool> ready{true};
  std::atomic<Operation> failing{None};                            ///< This one raises `failure`,
  std::atomic<int> failuresLeft{std::numeric_limits<int>::max()};  ///< so many times.
  std::atomic<HRESULT> failure{E_FAIL};
  std::atomic<int> failures{0};
  /// The share of the target that it fills, as fractions of its width and height.
  Rect part{0, 0, 1, 1};
  std::atomic<double> lastSeconds{-1};

 private:
  void Record(Operation operation, const char* call);

  const std::shared_ptr<IDXResources> resources;
  const std::string name;
  const std::shared_ptr<CallLog> log;
  std::shared_ptr<ID2D1SolidColorBrush> brush;
  mutable std::mutex mutex;
  DXDrawParams lastParams;
};

}  // namespace VemraDX::test
