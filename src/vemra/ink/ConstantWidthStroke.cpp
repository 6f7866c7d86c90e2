/*
 * Builds strokes through CreateInstance, which supplies the Key that the constructor asks for; the
 * typed factories add a new Id, while Clone passes on its own.
 */
#include "vemra/ink/ConstantWidthStroke.h"

namespace VemraDX {

std::shared_ptr<ConstantWidthStroke> ConstantWidthStroke::CreateInstance(
    const Guid& id, ConstantWidthStrokeType strokeType, platform::Color color, float width) {
  return std::make_shared<ConstantWidthStroke>(Key{}, id, strokeType, color, width);
}

std::shared_ptr<ConstantWidthStroke> ConstantWidthStroke::CreateEraserStroke(float width) {
  // StrokeDrawColor gives an eraser an empty colour whatever is stored here, so this value matters
  // only to callers of Color().
  constexpr platform::Color Transparent{0, 255, 255, 255};
  return CreateInstance(NewGuid(), ConstantWidthStrokeType::Eraser, Transparent, width);
}

std::shared_ptr<ConstantWidthStroke> ConstantWidthStroke::CreateLineStroke(platform::Color color,
                                                                           float width) {
  return CreateInstance(NewGuid(), ConstantWidthStrokeType::Line, color, width);
}

std::shared_ptr<ConstantWidthStroke> ConstantWidthStroke::CreateMarkerStroke(platform::Color color,
                                                                             float width) {
  return CreateInstance(NewGuid(), ConstantWidthStrokeType::Marker, color, width);
}

// The copy has the same Id, so an Id alone does not tell the two apart.
std::shared_ptr<IInkObject> ConstantWidthStroke::Clone() const {
  return WithSharedPoints(CreateInstance(Id(), strokeType, color, width));
}

}  // namespace VemraDX
