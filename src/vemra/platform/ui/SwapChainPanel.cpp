#include "vemra/platform/ui/SwapChainPanel.h"

#include <exception>

namespace VemraDX::platform {

const DependencyProperty<Visibility>& SwapChainPanel::VisibilityProperty() {
  static const auto& property = DependencyProperty<platform::Visibility>::Register<SwapChainPanel>(
      L"Visibility", Visibility::Visible);
  return property;
}

void SwapChainPanel::Parent(std::shared_ptr<IDisplay> display) {
  Dispatcher().VerifyAccess();
  if (display == parent) return;
  const auto self = Share(this);
  parentLayoutChanged.Reset();
  if (swapChain) swapChain->Output().Connect(display);
  const bool wasPlaced = std::exchange(parent, std::move(display)) != nullptr;
  if (wasPlaced) unloaded.Raise();
  if (!parent) return;
  parentLayoutChanged =
      parent->LayoutChanged().Subscribe(WeakHandler(Weak(this), &SwapChainPanel::UpdateLayout));
  UpdateLayout();
  loaded.Raise();
}

void SwapChainPanel::SetSwapChain(std::shared_ptr<IDXGISwapChain> value) {
  Dispatcher().VerifyAccess();
  if (swapChain) swapChain->Output().Connect(nullptr);
  swapChain = std::move(value);
  if (swapChain) swapChain->Output().Connect(parent);
}

void SwapChainPanel::UpdateLayout() {
  Dispatcher().VerifyAccess();
  const Size size = parent->LayoutSize();
  const float scale = parent->Scale();
  // Both values are taken, also when the handler of the first one raises; that is raised after.
  std::exception_ptr failure;
  const auto notify = [&](auto&& raise) {
    try {
      raise();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  const auto followScale = [&] {
    if (std::exchange(compositionScale, scale) != scale)
      notify([&] { compositionScaleChanged.Raise(); });
  };
  // The new size at a higher old scale could be more pixels than the device can hold. A scale that
  // is not above 0 has no pixels at all, so it comes first too.
  const bool scaleFirst = !(scale > 0) || scale < compositionScale;
  if (scaleFirst) followScale();
  if (std::exchange(actualSize, size) != size) notify([&] { sizeChanged.Raise(size); });
  if (!scaleFirst) followScale();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace VemraDX::platform
