// Stored stroke bytes of every kind of stroke, and points drawn live, on an ink layer.

#include <cstring>

#include "FuzzSupport.h"

using namespace VemraDX;

namespace {

constexpr Size Canvas{256, 128};

// The remainder by 5 picks the stroke: 0 to 2 become constant width types 1 to 3, and 3 and 4
// become variable width types 1 and 2. A kind of 13 leaves 3 and so gives variable type 1.
std::shared_ptr<IInkObject> StoredStroke(std::uint8_t kind, std::span<const std::uint8_t> bytes) {
  const Color color{200, 20, 40, 250};
  if (kind % 5 < 3) {
    const auto type = static_cast<ConstantWidthStrokeType>(kind % 5 + 1);
    // The last argument runs from 0 to 51 in steps of 0.2, zero included.
    auto stroke = ConstantWidthStroke::CreateInstance(NewGuid(), type, color, kind / 5.0F);
    stroke->SetPoints(bytes);
    return stroke;
  }
  const auto type = static_cast<VariableWidthStrokeType>(kind % 5 - 2);
  auto stroke = VariableWidthStroke::CreateInstance(NewGuid(), type, color);
  stroke->SetPoints(bytes);
  return stroke;
}

// Each 12 bytes are one point: x, y and a step of the clock, all taken as they come.
void DrawLive(const std::shared_ptr<DXImageRenderer>& renderer, std::uint8_t kind,
              std::span<const std::uint8_t> bytes) {
  const auto ink = DXInkLayer::CreateInstance(renderer->GetResourceTransit(),
                                              DXViewportOrder::CreateInstance(Canvas));
  ink->LoadDataSet(InkObjectDataSet::CreateInstance(InkObjectMap::CreateInstance(), 0, Canvas));
  const Color color{255, 0, 90, 200};
  switch (kind % 5) {
    case 0: ink->BeginLineStroke(color, 8); break;
    case 1: ink->BeginMarkerStroke(color, 20); break;
    case 2: ink->BeginEraserStroke(10); break;
    case 3: ink->BeginPenStroke(color, 6); break;
    default: ink->BeginBrushStroke(color, 12); break;
  }
  std::uint64_t time = 0;
  // Bytes that do not fill a point are left out: 30 bytes give two points and 6 unused.
  for (std::size_t at = 0; at + 12 <= bytes.size(); at += 12) {
    float x, y;
    std::uint32_t step;
    // Copied because the bytes need not be aligned for a float; NaN and infinity can come out too.
    std::memcpy(&x, &bytes[at], 4);
    std::memcpy(&y, &bytes[at + 4], 4);
    std::memcpy(&step, &bytes[at + 8], 4);
    // The steps are unsigned and add up in 64 bits, so time may stand still between points but
    // does not run backwards.
    ink->AddPoint({x, y, time += step}, 0);
  }
  ink->EndStroke();
  fuzz::Render(renderer, ink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto renderer = DXImageRenderer::CreateInstance(128, 64);
  // The first byte chooses the kind of stroke, so an empty input has nothing to offer.
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  fuzz::Expect([&] {
    const auto objects = InkObjectMap::CreateInstance();
    objects->Insert(StoredStroke(data[0], bytes));
    fuzz::Render(renderer, DXInstantInkLayer::CreateInstance(
                               renderer->GetResourceTransit(),
                               InkObjectDataSet::CreateInstance(objects, 0, Canvas), 0, 0,
                               Canvas.Width, Canvas.Height));
  });
  // Apart from the block above, so the same bytes are also drawn live when they were refused as a
  // stored stroke.
  fuzz::Expect([&] { DrawLive(renderer, data[0], bytes); });
  return 0;
}
