#pragma once

#include <chrono>
#include <mutex>

#include "vemra/platform/ui/IDisplay.h"

namespace VemraDX::platform {

/// A display without a screen: it refreshes by the clock and keeps the latest frame.
class HeadlessDisplay : public IDisplay {
 public:
  static constexpr int DefaultRefreshRate = 60;

  explicit HeadlessDisplay(Size size, float scale = 1, int refreshRate = DefaultRefreshRate);

  Size LayoutSize() const override { return size; }
  float Scale() const override { return scale; }
  void Show(Frame frame) override;
  void WaitForVerticalBlank() override;

  /// UI thread. A failure of the panel to follow comes out of these.
  void LayoutSize(Size value);
  void Scale(float value);

  /// Any thread.
  Frame LatestFrame() const;

  /// Raised by Show, on its thread and with its limits.
  Event<const Frame&>& FrameShown() { return frameShown; }

 private:
  Size size;
  float scale;
  const std::chrono::nanoseconds refreshPeriod;
  mutable std::mutex mutex;
  Frame latestFrame;
  Event<const Frame&> frameShown;
};

}  // namespace VemraDX::platform
