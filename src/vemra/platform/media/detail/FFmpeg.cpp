/*
 * Turns FFmpeg's negative results into exceptions that carry its own error text; running out of
 * memory overrides the code the caller chose.
 */
#include "vemra/platform/media/detail/FFmpeg.h"

#include <string>

namespace VemraDX::platform::detail {

int Check(int result, std::string_view action, HRESULT code) {
  if (result >= 0) return result;
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, reason, sizeof reason);
  throw Exception(result == AVERROR(ENOMEM) ? E_OUTOFMEMORY : code,
                  std::string(action) + ": " + reason);
}

}  // namespace VemraDX::platform::detail
