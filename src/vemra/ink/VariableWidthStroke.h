#pragma once

#include "vemra/ink/InkStroke.h"

namespace VemraDX {

/// The tool that gave the widths. Both are drawn alike.
enum class VariableWidthStrokeType : std::int32_t { Brush = 1, Pen = 2 };

class IVariableWidthStroke {
 public:
  virtual ~IVariableWidthStroke() = default;

  virtual VariableWidthStrokeType StrokeType() const = 0;
  virtual platform::Color Color() const = 0;
};

/// A pen or brush stroke. A point is 12 bytes: x, y and the width there.
///
/// To store one, keep its Id, type, colour and point bytes; CreateInstance and SetPoints bring it
/// back.
class VariableWidthStroke final : public InkStroke<THICK_POINT_2F>, public IVariableWidthStroke {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.VariableWidthStroke";

  static std::shared_ptr<VariableWidthStroke> CreateInstance(const Guid& id,
                                                             VariableWidthStrokeType strokeType,
                                                             platform::Color color) {
    return std::make_shared<VariableWidthStroke>(Key{}, id, strokeType, color);
  }
  VariableWidthStroke(Key, const Guid& id, VariableWidthStrokeType strokeType,
                      platform::Color color)
      : InkStroke(id), strokeType(strokeType), color(color) {}

  VariableWidthStrokeType StrokeType() const override { return strokeType; }
  platform::Color Color() const override { return color; }

  InkObjectKind Kind() const override { return InkObjectKind::VariableWidthStroke; }
  std::shared_ptr<IInkObject> Clone() const override {
    return WithSharedPoints(CreateInstance(Id(), strokeType, color));
  }

 private:
  const VariableWidthStrokeType strokeType;
  const platform::Color color;
};

}  // namespace VemraDX
