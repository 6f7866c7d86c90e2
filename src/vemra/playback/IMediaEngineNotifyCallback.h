#pragma once

#include <cstdint>

namespace VemraDX {

/// Receives a media engine's events, on the engine's thread. Only the video layer implements it.
class IMediaEngineNotifyCallback {
 public:
  virtual ~IMediaEngineNotifyCallback() = default;
  virtual void OnMediaEngineEvent(std::uint32_t event, std::uint64_t param1,
                                  std::uint32_t param2) = 0;
};

}  // namespace VemraDX
