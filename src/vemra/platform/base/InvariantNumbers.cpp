/*
 * Parses numbers through one shared "C" locale, so that a decimal comma in the host's locale
 * changes nothing.
 */
#include "vemra/platform/base/InvariantNumbers.h"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <string>

namespace VemraDX::platform {
namespace {

locale_t InvariantLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

double ParseInvariantDouble(std::wstring_view text) {
  // The copy supplies the terminating zero that a view may lack.
  return wcstod_l(std::wstring(text).c_str(), nullptr, InvariantLocale());
}

std::int32_t ParseInvariantInteger(std::wstring_view text) {
  const long value = wcstol_l(std::wstring(text).c_str(), nullptr, 10, InvariantLocale());
  // Where long has 64 bits, 3000000000 arrives whole and becomes 2147483647.
  return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace VemraDX::platform
