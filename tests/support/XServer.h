#pragma once

#include <string>

#include "vemra/platform/base/PixelBuffer.h"

// Requests to the X server that DISPLAY names.
namespace VemraDX::test {

platform::PixelBuffer CaptureScreen();

/// Sends the window with this title what a window manager sends for its close button.
void AskWindowToClose(const std::string& title);

enum class GoneWindowUse { SendAnEvent, Map };

/// Makes a window, destroys it, then uses it and waits for the server's error.
void UseAGoneWindow(GoneWindowUse use);

}  // namespace VemraDX::test
