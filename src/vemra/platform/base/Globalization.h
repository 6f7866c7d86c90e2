#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VemraDX::platform {

/// Always valid UTF-8: what is not a character becomes U+FFFD, and surrogate pairs are joined.
std::string ToUtf8(std::wstring_view text);

/// The user's languages as tags ("de-AT"), best first, from the usual locale variables.
/// "en-US" when they name none.
std::vector<std::wstring> PreferredLanguages();

}  // namespace VemraDX::platform
