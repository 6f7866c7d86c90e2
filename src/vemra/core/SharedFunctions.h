#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/D2DTypes.h"
#include "vemra/platform/ui/Thickness.h"

// Small functions that the whole component shares. They hold no state and work on any thread.
namespace VemraDX {

/// Lengths and scales that are closer together than this count as equal.
inline constexpr double Epsilon = 1e-10;

/// A size scaled uniformly to fit a target, and centred in it. A negative result raises
/// invalid-argument.
Rect FitRect(double width, double height, double targetWidth, double targetHeight);

/// Passes a host's size or rectangle through, or raises invalid-argument when it cannot be drawn:
/// when a side is negative or a value is not finite, it could never be fitted into a target. A
/// side of 0 passes; such a layer draws nothing.
Size ValidExtent(Size size, std::string_view what);
Rect ValidExtent(Rect rect, std::string_view what);
/// The same for a padding, each of whose sides has to be finite. Whether it leaves room is for the
/// layer that uses it to say.
Thickness ValidPadding(Thickness padding, std::string_view what);

/// A pixel size scaled so that its longer side is `max`. A thin side is never rounded away.
SizeU FitSize(std::uint32_t width, std::uint32_t height, std::uint32_t max);

/// Maps `viewport`, a rectangle in a layer's own coordinates, onto its fit into a target.
Matrix3x2F ViewportToTarget(const Rect& viewport, double targetWidth, double targetHeight);

D2D1_COLOR_F ColorToColorF(Color color);

D2D_RECT_F RectToD2DRect(const Rect& rect);

Guid NewGuid();

/// Formats like printf. Empty when the arguments cannot be formatted; raises out-of-memory when the
/// text does not fit into memory.
std::wstring FormatString(const wchar_t* format, ...);

/// Whether any two corresponding values are Epsilon or more apart. NaN differs from nothing.
bool AreDifferent(const std::array<float, 4>& a, const std::array<float, 4>& b);

std::wstring GetPreferredLanguageTag();

/// Truncates to 100 ns units. Raises invalid-argument for what is not finite or does not fit.
TimeSpan SecondsToTimeSpan(double seconds);
double TimeSpanToSeconds(TimeSpan time);

/// Whether SecondsToTimeSpan takes `seconds`.
bool FitsTimeSpan(double seconds);
/// Answers `seconds` when it fits, and raises invalid-argument as SecondsToTimeSpan does otherwise:
/// for the checks that keep what is no time out of the component.
double ValidSeconds(double seconds);
/// The same for a length of time, which also may not be negative.
double ValidDurationSeconds(double seconds);

/// Makes a platform object, whose type stands for its class and its interface. After a failure
/// `out` is null.
template <class T>
[[nodiscard]] HRESULT CreateInstanceFromApp(std::shared_ptr<T>& out) {
  out.reset();
  return ToHResult([&] { out = std::make_shared<T>(); });
}

}  // namespace VemraDX
