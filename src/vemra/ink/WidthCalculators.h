#pragma once

namespace VemraDX {

/// Gives the widths along one stroke, in canvas units. The calculators take the host's `size` and
/// the length of one `unit` of size on the canvas.
class IWidthCalculator {
 public:
  virtual ~IWidthCalculator() = default;

  virtual float InitialWidth() const = 0;
  /// For each later point, from the step that led to it. The speed is in canvas units a second.
  virtual float NextWidth(float speed, float distance) = 0;
};

/// Wider with speed. It swells slowly and thins quickly.
class PenWidthCalculator final : public IWidthCalculator {
 public:
  PenWidthCalculator(float size, float unit) : size(size), unit(unit) {}

  float InitialWidth() const override;
  float NextWidth(float speed, float distance) override;

 private:
  float smoothedSpeed = 0;
  const float size;
  const float unit;
};

/// Thinner with speed.
class BrushWidthCalculator final : public IWidthCalculator {
 public:
  BrushWidthCalculator(float size, float unit) : size(size), unit(unit) {}

  float InitialWidth() const override;
  float NextWidth(float speed, float distance) override;

 private:
  bool hasPrevious = false;
  float smoothedSpeed = 0;
  const float size;
  const float unit;
};

}  // namespace VemraDX
