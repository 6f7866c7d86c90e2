/*
 * Multiplies each sample in double precision and clamps the product before narrowing it back to 16
 * bits.
 */
#include "vemra/export/PcmGain.h"

#include <algorithm>
#include <cmath>

namespace VemraDX {

void ApplyGain(std::int16_t* samples, std::int32_t frames, std::int32_t channels, double gain) {
  if (gain == 1.0) return;
  const double g = std::isnan(gain) || gain < 0 ? 0.0 : gain;
  const std::int64_t count = std::int64_t{frames} * channels;
  for (std::int64_t i = 0; i < count; ++i) {
    // 0 times infinity is not a number; silence stays silent.
    const double scaled = samples[i] == 0 ? 0.0 : samples[i] * g;
    // Casting an out-of-range double would be undefined; 30000 at a gain of 1.5 is 45000 and is
    // stored as 32767.
    samples[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

}  // namespace VemraDX
