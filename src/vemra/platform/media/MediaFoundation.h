#pragma once

#include <cstdint>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

inline constexpr std::uint32_t MF_VERSION = 0x20070;

inline constexpr HRESULT MF_E_PLATFORM_NOT_INITIALIZED = MakeHResult(0xC00D36B0);
inline constexpr HRESULT MF_E_BAD_STARTUP_VERSION = MakeHResult(0xC00D36E3);

/// Media objects can be made from a start-up until its matching shut-down. Any thread.
void MFStartup(std::uint32_t version);
void MFShutdown();

/// Raises MF_E_PLATFORM_NOT_INITIALIZED unless started. Whatever makes a media object calls it.
void RequireMediaFoundation();

}  // namespace VemraDX::platform
