#pragma once

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

/// The platform calls that a test can make fail.
enum class Call {
  // Graphics
  CreateBitmap,
  CreateBrush,
  CreateDevice,
  CreateRenderTarget,
  CreateSwapChain,
  EndDraw,
  Present,
  ResizeBuffers,
  WaitForVBlank,

  // Text and PDF
  BeginSurfaceDraw,
  CreatePdfRenderer,
  CreateTextFormat,
  CreateTextLayout,
  EndSurfaceDraw,
  RenderPdfPage,

  // Media
  MFStartup,

  // Audio
  ActivateAudioInterface,
  OpenAudioDevice,
  SubmitSourceBuffer,
};

/// The failure that a test has arranged for this call, or S_OK.
[[nodiscard]] HRESULT InjectedFault(Call call);
void ThrowIfFaultInjected(Call call);

namespace testing {

/// While it exists, the next `times` calls of one kind fail with `result`, on any thread.
class Fault {
 public:
  Fault(Call call, HRESULT result, int times = 1);
  Fault(const Fault&) = delete;
  Fault& operator=(const Fault&) = delete;
  ~Fault();

  /// How many of the failures are still to come.
  int Remaining() const;

 private:
  Call call;
};

}  // namespace testing
}  // namespace VemraDX::platform
