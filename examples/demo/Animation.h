#pragma once

#include <array>
#include <vector>

#include "demo/Layout.h"
#include "demo/Sound.h"

namespace demo {

/// A rising arpeggio and its echo, which the animation follows.
inline constexpr std::array<Tone, 8> Tune{{{523.25, 0.5},
                                           {659.25, 0.5},
                                           {783.99, 0.5},
                                           {1046.5, 0.9},
                                           {0, 0.2},
                                           {783.99, 0.4},
                                           {659.25, 0.4},
                                           {523.25, 1.1}}};

inline constexpr double AnimationSeconds = [] {
  double seconds = 0;
  for (const Tone& tone : Tune) seconds += tone.seconds;
  return seconds;
}();

/// A title over two comets that circle the canvas and a ring for each tone, which rises with the
/// pitch. It plays on the holder's time, from its first frame on.
std::vector<Layer> AnimationLayers(const Transit& transit);

}  // namespace demo
