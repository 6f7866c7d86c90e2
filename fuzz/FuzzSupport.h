#pragma once

// What the fuzz targets share: the input as a stream, and the rule that only our own errors may
// come out of a call.

#include <cstdint>
#include <span>

#include "vemra/VemraDX.h"

namespace VemraDX::fuzz {

inline std::shared_ptr<IRandomAccessStream> StreamOf(std::span<const std::uint8_t> data) {
  return std::make_shared<InMemoryRandomAccessStream>(
      std::vector<std::uint8_t>(data.begin(), data.end()));
}

/// Runs `work`. A refusal with an HRESULT is a fine answer to bad input; anything else escapes and
/// is reported by the fuzzer.
template <class Work>
void Expect(Work work) {
  try {
    work();
  } catch (const Exception&) {
  }
}

/// Draws the layer off screen, small, so that its content is read and drawn.
inline void Render(const std::shared_ptr<DXImageRenderer>& renderer,
                   const std::shared_ptr<IDXLayer>& layer) {
  const Guid id = renderer->AddLayer(layer);
  Expect([&] { renderer->SaveAsBmp(std::make_shared<InMemoryRandomAccessStream>()); });
  renderer->RemoveLayer(id);
}

}  // namespace VemraDX::fuzz
