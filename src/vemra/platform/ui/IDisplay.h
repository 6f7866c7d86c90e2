#pragma once

#include <memory>

#include "vemra/platform/base/Event.h"
#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

/// One presented picture. Its pixels stay unchanged for as long as they are held.
struct Frame {
  std::shared_ptr<const PixelBuffer> pixels;  ///< Null when there is nothing to show.
  Size size;                                  ///< The DIPs that they cover, from the top left.
};

/// The place where a panel is shown. A host with its own toolkit implements it and hands it to
/// SwapChainPanel::Parent. The last reference may drop on any thread.
class IDisplay {
 public:
  virtual ~IDisplay() = default;

  /// The panel's size in DIPs. UI thread.
  virtual Size LayoutSize() const = 0;
  /// Pixels per DIP. UI thread.
  virtual float Scale() const = 0;
  /// To be raised on the UI thread after the size or the scale has changed.
  Event<>& LayoutChanged() { return layoutChanged; }

  /// Takes the frame to show from now on. It is called on the render thread, and on the UI thread
  /// with an empty frame, both under the panel's lock: it must not wait or call into the panel.
  virtual void Show(Frame frame) = 0;

  /// Blocks the render thread until the next refresh. It must not depend on the UI thread.
  virtual void WaitForVerticalBlank() = 0;

 private:
  Event<> layoutChanged;
};

}  // namespace VemraDX::platform
