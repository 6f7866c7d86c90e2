/*
 * Fits sizes and rectangles into targets, and checks or converts lengths, colours, texts and
 * times. The validating functions hand a good value back unchanged and raise on a bad one, so a
 * call can wrap the value where it is used. ViewportToTarget builds on FitRect, and the checks of
 * times all rest on FitsTimeSpan, which sets their one range.
 */
#include "vemra/core/SharedFunctions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>

#include "vemra/platform/base/Globalization.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX {
namespace {

constexpr double UnitsPerSecond = TimeSpan::period::den;

// Multiplies in 64 bits, since two 32-bit sides can overflow, and rounds to the nearest pixel. A
// side that was there keeps at least one: 1 by 1000 with a max of 100 gives 0.1, which rounds to 0
// and is raised to 1. A side of 0 stays 0, and leaving early then also avoids dividing by a longer
// side of 0.
std::uint32_t ScaleShorterSide(std::uint32_t shorter, std::uint32_t longer, std::uint32_t max) {
  if (shorter == 0 || max == 0) return 0;
  const double exact = static_cast<double>(std::uint64_t{shorter} * max) / longer;
  return std::max(1U, static_cast<std::uint32_t>(std::floor(exact + 0.5)));
}

// The text up to its first NUL. Its copy needs as much memory again as the buffer.
std::wstring CopyText(const wchar_t* text) {
  try {
    return text;
  } catch (const std::bad_alloc&) {
    // Gives a failed copy the same kind of error as a failed buffer in FormatString.
    throw Exception(E_OUTOFMEMORY, "There is no memory to keep a text of " +
                                       std::to_string(std::wcslen(text)) + " characters");
  }
}

}  // namespace

Rect FitRect(double width, double height, double targetWidth, double targetHeight) {
  const double byWidth = targetWidth / width;
  const double byHeight = targetHeight / height;
  // The smaller scale keeps both sides inside the target: 200 by 100 into 100 by 100 takes 0.5,
  // giving 100 by 50 at Y 25. One side of 0 gives an infinite scale, which loses to the other.
  const double scale = byWidth < byHeight ? byWidth : byHeight;
  const Rect fit{static_cast<float>((targetWidth - width * scale) / 2),
                 static_cast<float>((targetHeight - height * scale) / 2),
                 static_cast<float>(width * scale), static_cast<float>(height * scale)};
  if (fit.Width < 0 || fit.Height < 0) {
    throw Exception(E_INVALIDARG, "A rectangle cannot have a negative width or height");
  }
  return fit;
}

namespace {

void RefuseUndrawable(bool drawable, std::string_view what) {
  if (!drawable) {
    throw Exception(E_INVALIDARG,
                    std::string(what) + " has to be finite, and its sides cannot be negative");
  }
}

bool IsSide(double side) {
  // Infinity would pass the comparison alone, so finiteness is tested too.
  return std::isfinite(side) && side >= 0;
}

}  // namespace

Size ValidExtent(Size size, std::string_view what) {
  RefuseUndrawable(IsSide(size.Width) && IsSide(size.Height), what);
  return size;
}

Rect ValidExtent(Rect rect, std::string_view what) {
  RefuseUndrawable(
      std::isfinite(rect.X) && std::isfinite(rect.Y) && IsSide(rect.Width) && IsSide(rect.Height),
      what);
  return rect;
}

Thickness ValidPadding(Thickness padding, std::string_view what) {
  // Unlike the sides of a rectangle, a padding may be negative.
  RefuseUndrawable(std::isfinite(padding.Left) && std::isfinite(padding.Top) &&
                       std::isfinite(padding.Right) && std::isfinite(padding.Bottom),
                   what);
  return padding;
}

SizeU FitSize(std::uint32_t width, std::uint32_t height, std::uint32_t max) {
  // 1920 by 1080 with a max of 256 gives 256 by 144. Equal sides both become `max`.
  if (width >= height) return {max, ScaleShorterSide(height, width, max)};
  return {ScaleShorterSide(width, height, max), max};
}

Matrix3x2F ViewportToTarget(const Rect& viewport, double targetWidth, double targetHeight) {
  const Rect fit = FitRect(viewport.Width, viewport.Height, targetWidth, targetHeight);
  // The left matrix applies first: it moves the viewport's corner to the origin, then the right
  // one scales and places it. For a viewport of 200 by 100 at (10, 20) and a target of 100 by 100,
  // the point (10, 20) lands on (0, 25). Both viewport sides have to be above 0, as they are
  // divisors.
  return Matrix3x2F::Translation(-viewport.X, -viewport.Y) *
         Matrix3x2F{fit.Width / viewport.Width, 0, 0, fit.Height / viewport.Height, fit.X, fit.Y};
}

D2D1_COLOR_F ColorToColorF(Color color) {
  const auto unit = [](std::uint8_t byte) { return static_cast<float>(byte) / 255; };
  return {unit(color.R), unit(color.G), unit(color.B), unit(color.A)};
}

D2D_RECT_F RectToD2DRect(const Rect& rect) {
  return {rect.X, rect.Y, rect.Right(), rect.Bottom()};
}

Guid NewGuid() {
  return CoCreateGuid();
}

std::wstring FormatString(const wchar_t* format, ...) {
  // Standard C cannot measure wide output, so the buffer grows until the text fits. calloc leaves
  // what is not written untouched, and answers a failure with null also under a sanitizer, where a
  // failing new ends the process.
  constexpr std::size_t MaxSize = INT_MAX;  // A longer text cannot be counted.
  // Grows by 64, 256, 1024 and so on. The jump to MaxSize comes before a multiplication could pass
  // it, so the last try is made at exactly that size.
  for (std::size_t size = 64;; size = size > MaxSize / 4 ? MaxSize : size * 4) {
    const Handle<wchar_t, std::free> buffer(
        static_cast<wchar_t*>(std::calloc(size, sizeof(wchar_t))));
    if (!buffer) {
      throw Exception(E_OUTOFMEMORY,
                      "There is no memory for a text of " + std::to_string(size) + " characters");
    }
    std::va_list arguments;
    // Formatting uses up the argument list, so each try starts it again.
    va_start(arguments, format);
    // A buffer that is too small and a real error both answer negative. Clearing errno keeps an
    // older error from being taken for this call's.
    errno = 0;
    const int length = std::vswprintf(buffer.get(), size, format, arguments);
    va_end(arguments);
    if (length >= 0) return CopyText(buffer.get());
    if (errno == ENOMEM) throw Exception(E_OUTOFMEMORY, "There is no memory to format a text");
    // A character without a wide form, a bad format or a text too long to count: more room is no
    // help.
    if (errno == EILSEQ || errno == EINVAL || errno == EOVERFLOW || size == MaxSize) return {};
  }
}

bool AreDifferent(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  // The negated comparison is not the same as `<`: a NaN difference, also that of two equal
  // infinities, counts as equal.
  return !std::ranges::equal(a, b, [](float x, float y) { return !(std::abs(x - y) >= Epsilon); });
}

std::wstring GetPreferredLanguageTag() {
  const auto languages = PreferredLanguages();
  if (languages.empty()) throw Exception(E_BOUNDS, "The user has no preferred language");
  return languages.front();
}

bool FitsTimeSpan(double seconds) {
  // 2^63 is the first double above the largest 64-bit count. NaN and infinity fail the comparison
  // too.
  return std::abs(seconds * UnitsPerSecond) < 0x1p63;
}

TimeSpan SecondsToTimeSpan(double seconds) {
  // Has to come before the cast, which is undefined for a value out of range.
  if (!FitsTimeSpan(seconds)) {
    throw Exception(E_INVALIDARG, "A time in seconds is not finite or is too large");
  }
  return TimeSpan(static_cast<std::int64_t>(seconds * UnitsPerSecond));
}

double TimeSpanToSeconds(TimeSpan time) {
  return static_cast<double>(time.count()) / UnitsPerSecond;
}

double ValidSeconds(double seconds) {
  (void)SecondsToTimeSpan(seconds);
  return seconds;
}

double ValidDurationSeconds(double seconds) {
  // NaN compares as not negative, so it is ValidSeconds that stops it.
  if (ValidSeconds(seconds) < 0) throw Exception(E_INVALIDARG, "A length of time is negative");
  return seconds;
}

}  // namespace VemraDX
