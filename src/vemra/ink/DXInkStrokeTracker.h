#pragma once

#include "vemra/ink/DXConstantWidthStroke.h"
#include "vemra/ink/DXInkPoint.h"
#include "vemra/ink/DXVariableWidthStroke.h"
#include "vemra/ink/WidthCalculators.h"

namespace VemraDX {

/// The stroke in progress: it picks the input points that are worth keeping and feeds them to a
/// drawing object, for which it stands in until EndStroke. Nothing may be called after that.
/// It relies on the layer's lock.
class DXInkStrokeTracker : public DXInkObject {
 public:
  /// Both arguments are in canvas units. Answers how many points the public stroke gained.
  std::int32_t AddPoint(DXInkPoint point, float minDistance);
  /// Finishes the drawing object and hands it over.
  std::shared_ptr<DXInkObject> EndStroke();

  Guid Id() const override { return stroke->Id(); }
  void RenewId() override { stroke->RenewId(); }
  bool HasDeviceResources() const override { return stroke->HasDeviceResources(); }
  void Finish() override { stroke->Finish(); }
  void ReleaseDeviceResources() override { stroke->ReleaseDeviceResources(); }
  void CreateDeviceResources() override { stroke->CreateDeviceResources(); }
  void EnsureDeviceResources() override { stroke->EnsureDeviceResources(); }
  bool IsOpaqueOrClear() const override { return stroke->IsOpaqueOrClear(); }
  std::uint32_t Draw(ID2D1RenderTarget& target, std::uint32_t fromPoint) override {
    return stroke->Draw(target, fromPoint);
  }
  MaskResult DrawMask(ID2D1RenderTarget& target, std::uint32_t fromPoint) override {
    return stroke->DrawMask(target, fromPoint);
  }
  std::shared_ptr<IInkObject> GetInkObject() const override { return stroke->GetInkObject(); }

 protected:
  /// The last two points that were taken.
  struct TrackerHistory {
    std::uint32_t count = 0;  ///< How many of them exist.
    DXInkPoint previous;
    DXInkPoint last;
  };

  explicit DXInkStrokeTracker(std::shared_ptr<DXInkObject> stroke) : stroke(std::move(stroke)) {}

 private:
  /// Passes on `taken.last`.
  virtual std::int32_t Feed(const TrackerHistory& taken) = 0;

  bool Takes(DXInkPoint point, float minDistance) const;
  bool TurnsBack(DXInkPoint point) const;
  void ShiftPointHistory(DXInkPoint point);

  std::shared_ptr<DXInkObject> stroke;
  TrackerHistory history;
};

class DXConstantWidthStrokeTracker final : public DXInkStrokeTracker {
 public:
  explicit DXConstantWidthStrokeTracker(const std::shared_ptr<DXConstantWidthStroke>& stroke)
      : DXInkStrokeTracker(stroke), input(*stroke) {}

 private:
  std::int32_t Feed(const TrackerHistory& taken) override;

  DXConstantWidthStroke& input;
};

class DXVariableWidthStrokeTracker final : public DXInkStrokeTracker {
 public:
  DXVariableWidthStrokeTracker(const std::shared_ptr<DXVariableWidthStroke>& stroke,
                               std::unique_ptr<IWidthCalculator> calculator)
      : DXInkStrokeTracker(stroke), input(*stroke), calculator(std::move(calculator)) {}

 private:
  std::int32_t Feed(const TrackerHistory& taken) override;
  static float ComputeSpeed(DXInkPoint a, DXInkPoint b);
  float ComputeWidth(DXInkPoint previous, DXInkPoint last);

  DXVariableWidthStroke& input;
  const std::unique_ptr<IWidthCalculator> calculator;
};

}  // namespace VemraDX
