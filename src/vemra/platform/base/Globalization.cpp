/*
 * Converts wide text to UTF-8 one code point at a time, and reads the user's languages from the
 * environment. ToUtf8 joins surrogate pairs first, so a surrogate that reaches AppendUtf8 has no
 * partner and is replaced. PreferredLanguages splits the setting at colons and keeps its order.
 */
#include "vemra/platform/base/Globalization.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace VemraDX::platform {
namespace {

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& text, char32_t code) {
  if (code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) code = 0xFFFD;
  // Counts the bytes after the lead byte: U+20AC passes two of the limits and becomes E2 82 AC.
  const int trailing = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
  constexpr unsigned Lead[] = {0x00, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(Lead[trailing] | code >> (6 * trailing));
  for (int i = trailing - 1; i >= 0; --i)
    text += static_cast<char>(0x80 | (code >> (6 * i) & 0x3F));
}

std::string LanguageSetting() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An empty variable counts as unset, and the search goes on.
    if (const char* value = std::getenv(name); value && *value) return value;
  }
  return {};
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<char32_t>(text[i]);
    if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. The increment uses up the second
      // unit.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    AppendUtf8(result, code);
  }
  return result;
}

std::vector<std::wstring> PreferredLanguages() {
  std::vector<std::wstring> tags;
  std::istringstream locales(LanguageSetting());
  for (std::string locale; std::getline(locales, locale, ':');) {
    // "de_AT.UTF-8" is cut to "de_AT" and becomes "de-AT"; "C.UTF-8" is cut to "C" and dropped.
    std::string tag = locale.substr(0, locale.find_first_of(".@"));
    std::ranges::replace(tag, '_', '-');
    if (!tag.empty() && tag != "C" && tag != "POSIX") tags.emplace_back(tag.begin(), tag.end());
  }
  if (tags.empty()) tags.emplace_back(L"en-US");
  return tags;
}

}  // namespace VemraDX::platform
