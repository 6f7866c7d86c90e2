#pragma once

#include "vemra/platform/graphics/D2DTypes.h"

namespace VemraDX::platform {

/// One colour. Each drawing call takes the values that the brush has at that moment.
class ID2D1SolidColorBrush {
 public:
  explicit ID2D1SolidColorBrush(D2D1_COLOR_F color) : color(color) {}

  D2D1_COLOR_F GetColor() const { return color; }
  void SetColor(D2D1_COLOR_F value) { color = value; }
  float GetOpacity() const { return opacity; }
  void SetOpacity(float value) { opacity = value; }

 private:
  D2D1_COLOR_F color;
  float opacity = 1;
};

enum D2D1_CAP_STYLE { D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_ROUND };
enum D2D1_LINE_JOIN { D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_ROUND };

/// How a solid line ends and turns.
struct ID2D1StrokeStyle {
  D2D1_CAP_STYLE cap = D2D1_CAP_STYLE_FLAT;
  D2D1_LINE_JOIN lineJoin = D2D1_LINE_JOIN_MITER;
  float miterLimit = 10;
};

using D2D1_STROKE_STYLE_PROPERTIES = ID2D1StrokeStyle;

}  // namespace VemraDX::platform
