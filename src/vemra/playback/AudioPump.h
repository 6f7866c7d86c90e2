#pragma once

#include <memory>

namespace VemraDX {

class AudioRenderer;

/// Keeps the track of a timed layer sounding, and does nothing while none is attached. It is used
/// under the layer's lock. A failure of the track only stops it, and the next Pump tries again.
class AudioPump {
 public:
  /// Takes the place of the previous track. Opening one reads its stream: do that outside the lock.
  void Attach(std::shared_ptr<AudioRenderer> track) { audioRenderer = std::move(track); }
  void Clear();

  /// For every pass of a playing layer: starts a silent track at `layerSeconds`, and feeds it.
  void Pump(double layerSeconds);
  /// Moves the track to another position.
  void Restart(double layerSeconds);
  void Stop();

 private:
  std::shared_ptr<AudioRenderer> audioRenderer;
};

}  // namespace VemraDX
