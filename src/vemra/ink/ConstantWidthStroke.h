#pragma once

#include "vemra/ink/InkStroke.h"

namespace VemraDX {

/// Any other value is kept, and drawn like a line.
enum class ConstantWidthStrokeType : std::int32_t { Eraser = 1, Line = 2, Marker = 3 };

class IConstantWidthStroke {
 public:
  virtual ~IConstantWidthStroke() = default;

  virtual ConstantWidthStrokeType StrokeType() const = 0;
  virtual platform::Color Color() const = 0;
  /// In canvas units.
  virtual float Width() const = 0;
};

/// A line, marker or eraser stroke. A point is 8 bytes: x and y.
///
/// To store one, keep its Id, type, colour, width and point bytes; CreateInstance and SetPoints
/// bring it back.
class ConstantWidthStroke final : public InkStroke<D2D_POINT_2F>, public IConstantWidthStroke {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.ConstantWidthStroke";

  static std::shared_ptr<ConstantWidthStroke> CreateInstance(const Guid& id,
                                                             ConstantWidthStrokeType strokeType,
                                                             platform::Color color, float width);
  ConstantWidthStroke(Key, const Guid& id, ConstantWidthStrokeType strokeType,
                      platform::Color color, float width)
      : InkStroke(id), strokeType(strokeType), color(color), width(width) {}

  /// Strokes with a new Id and no points.
  static std::shared_ptr<ConstantWidthStroke> CreateEraserStroke(float width);
  static std::shared_ptr<ConstantWidthStroke> CreateLineStroke(platform::Color color, float width);
  static std::shared_ptr<ConstantWidthStroke> CreateMarkerStroke(platform::Color color,
                                                                 float width);

  ConstantWidthStrokeType StrokeType() const override { return strokeType; }
  platform::Color Color() const override { return color; }
  float Width() const override { return width; }

  InkObjectKind Kind() const override { return InkObjectKind::ConstantWidthStroke; }
  std::shared_ptr<IInkObject> Clone() const override;

 private:
  const ConstantWidthStrokeType strokeType;
  const platform::Color color;
  const float width;
};

}  // namespace VemraDX
