/*
 * Counts the start-ups still open, and lets media objects be made while there is at least one; a
 * start-up that throws does so before the count rises, so it needs no MFShutdown.
 */
#include "vemra/platform/media/MediaFoundation.h"

#include <atomic>

#include "vemra/platform/base/Faults.h"
#include "vemra/platform/media/detail/FFmpegLog.h"

namespace VemraDX::platform {
namespace {
std::atomic<int> startups{0};
}

void MFStartup(std::uint32_t version) {
  ThrowIfFaultInjected(Call::MFStartup);
  if (version != MF_VERSION) throw Exception(MF_E_BAD_STARTUP_VERSION, "Unknown media version");
  detail::SilenceFFmpeg();
  ++startups;
}

void MFShutdown() {
  --startups;
}

void RequireMediaFoundation() {
  if (startups > 0) return;
  throw Exception(MF_E_PLATFORM_NOT_INITIALIZED,
                  "Media Foundation has not been started: call DXSetup::GetInstance first");
}

}  // namespace VemraDX::platform
