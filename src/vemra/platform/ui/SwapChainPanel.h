#pragma once

#include <memory>

#include "vemra/platform/graphics/IDXGISwapChain.h"
#include "vemra/platform/ui/DependencyObject.h"
#include "vemra/platform/ui/IDisplay.h"

namespace VemraDX::platform {

enum class Visibility { Visible, Collapsed };

/// An element that fills a display and shows a swap chain's frames on it. UI thread only.
class SwapChainPanel : public DependencyObject {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"SwapChainPanel";

  /// The display that the panel is placed on, or null.
  const std::shared_ptr<IDisplay>& Parent() const { return parent; }

  /// Places the panel on a display, moves it to another, or with null takes it out. Unloaded is
  /// raised for the old place and Loaded for the new one; during a move the panel has a parent.
  void Parent(std::shared_ptr<IDisplay> display);

  static const DependencyProperty<platform::Visibility>& VisibilityProperty();
  platform::Visibility Visibility() const { return GetValue(VisibilityProperty()); }
  void Visibility(platform::Visibility value) { SetValue(VisibilityProperty(), value); }

  double ActualWidth() const { return actualSize.Width; }
  double ActualHeight() const { return actualSize.Height; }
  float CompositionScaleX() const { return compositionScale; }
  float CompositionScaleY() const { return compositionScale; }

  Event<>& Loaded() { return loaded; }
  Event<>& Unloaded() { return unloaded; }
  Event<Size>& SizeChanged() { return sizeChanged; }
  Event<>& CompositionScaleChanged() { return compositionScaleChanged; }

 protected:
  SwapChainPanel() = default;

  /// Shows this swap chain from now on. With null the display goes blank.
  void SetSwapChain(std::shared_ptr<IDXGISwapChain> value);

 private:
  void UpdateLayout();

  std::shared_ptr<IDisplay> parent;
  Subscription parentLayoutChanged;
  std::shared_ptr<IDXGISwapChain> swapChain;
  Size actualSize;
  float compositionScale = 1;
  Event<> loaded;
  Event<> unloaded;
  Event<Size> sizeChanged;
  Event<> compositionScaleChanged;
};

}  // namespace VemraDX::platform
