#pragma once

#include <string>

namespace VemraDX::test {

/// Sends the window with this title what a window manager sends for its close button.
void AskWindowToClose(const std::string& title);

}  // namespace VemraDX::test
