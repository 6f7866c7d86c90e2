#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/ui/Desktop.h"

namespace VemraDX {

class DXOutput {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXOutput";

  DXOutput() = delete;

  /// The first screen's place on the desktop, in its pixels. Raises when there is no screen.
  static Rect GetOutputBounds() { return GetPrimaryOutputBounds(); }
};

}  // namespace VemraDX
