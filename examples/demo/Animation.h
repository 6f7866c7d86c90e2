#pragma once

#include <vector>

#include "demo/Layout.h"

namespace demo {

/// How long the animation lasts, in step with the tones.
inline constexpr double AnimationSeconds = 4.5;

/// A title over rings that pulse with the tones and a comet that circles the canvas. It plays on
/// the holder's time, from its first frame on.
std::vector<Layer> AnimationLayers(const Transit& transit);

}  // namespace demo
