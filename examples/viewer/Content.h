#pragma once

#include <functional>
#include <memory>

#include "vemra/core/DXVSyncPanel.h"
#include "vemra/core/IDXViewportOrder.h"
#include "viewer/Options.h"

namespace viewer {

/// What the viewer shows of a file.
struct Content {
  /// Where it lies in the panel.
  std::shared_ptr<VemraDX::IDXViewportOrder> placement;
  /// Its own response to the keyboard.
  std::function<void(char32_t)> onKey = [](char32_t) {};
};

/// Adds the layer for the options' file to the panel, or a white sheet when there is no file.
Content AddContent(VemraDX::DXVSyncPanel& panel, const Options& options);

}  // namespace viewer
