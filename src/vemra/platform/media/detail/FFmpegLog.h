#pragma once

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace VemraDX::platform::detail {

/// Keeps FFmpeg's libraries from printing. Call it before using them.
inline void SilenceFFmpeg() {
  static std::once_flag once;
  std::call_once(once, av_log_set_level, AV_LOG_QUIET);
}

}  // namespace VemraDX::platform::detail
