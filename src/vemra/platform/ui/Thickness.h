#pragma once

namespace VemraDX::platform {

/// The widths of a frame around a box.
struct Thickness {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  /// Both sides together, summed before narrowing.
  float Horizontal() const { return static_cast<float>(Left + Right); }
  float Vertical() const { return static_cast<float>(Top + Bottom); }
  bool operator==(const Thickness&) const = default;
};

}  // namespace VemraDX::platform
