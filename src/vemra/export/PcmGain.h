#pragma once

#include <cstdint>

namespace VemraDX {

/// Scales interleaved 16-bit PCM in place, saturating. A gain of exactly 1 leaves it untouched; a
/// negative gain or one that is not a number silences it, and an infinite one saturates.
void ApplyGain(std::int16_t* samples, std::int32_t frames, std::int32_t channels, double gain);

}  // namespace VemraDX
