#pragma once

#include <string>
#include <vector>

#include "support/MediaFixtures.h"
#include "support/Programs.h"

// Small sound files whose headers claim rates or channels far from those of the sound they were
// made from, beside real files. Each is a tone that ffmpeg relabels to the claimed rate without
// converting it, so that a few bytes stand for hours of sound or for a fraction of a microsecond;
// channels that ffmpeg will not make are patched into a WAV header.
namespace VemraDX::test {

struct SoundClaim {
  std::string name;
  Tone tone;            ///< As made, before it is relabelled.
  int claimedRate = 0;  ///< 0 keeps the tone's own rate.
  std::string options;  ///< For the encoder.
  /// What the reason for refusing the file names; empty for one that is read.
  std::string refusal;

  /// For a WAV, the channels that its header claims, among which each frame's bytes are split; 0
  /// keeps the tone's.
  int claimedChannels = 0;

  bool IsRefused() const { return !refusal.empty(); }

  int Rate() const { return claimedRate > 0 ? claimedRate : tone.rate; }
  /// The tone's pitch at the claimed rate.
  double Hertz() const { return tone.hertz * Rate() / tone.rate; }
  double Seconds() const { return tone.seconds * tone.rate / Rate(); }
  /// Makes the file in `folder`, and gives its path.
  std::string Make(const TempFolder& folder) const;
};

/// The files that must be refused, those at the edges of what is taken, and real ones.
const std::vector<SoundClaim>& SoundClaims();

}  // namespace VemraDX::test
