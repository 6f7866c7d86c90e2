#pragma once

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

inline constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = MakeHResult(0x88890004);
inline constexpr HRESULT AUDCLNT_E_UNSUPPORTED_FORMAT = MakeHResult(0x88890008);
inline constexpr HRESULT AUDCLNT_E_ENDPOINT_CREATE_FAILED = MakeHResult(0x8889000F);

}  // namespace VemraDX::platform
