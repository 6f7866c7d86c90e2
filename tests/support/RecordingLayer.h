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

  /// What a layer's own setter does, on the host's thread: it takes the colour, makes its brush
  /// again when the resources are ready, and asks for a redraw. It never fails.
  void SetColor(Color value);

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
  std::shared_ptr<ID2D1SolidColorBrush> Brush() const;
  void MakeBrush();

  const std::shared_ptr<IDXResources> resources;
  const std::string name;
  const std::shared_ptr<CallLog> log;
  mutable std::mutex mutex;  // For what the setter shares with the holder's threads.
  std::shared_ptr<ID2D1SolidColorBrush> brush;
  DXDrawParams lastParams;
};

}  // namespace VemraDX::test
