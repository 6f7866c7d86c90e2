/*
 * Gives DXGI and Direct2D failures their HRESULT values, so that graphics code can raise them
 * through Exception and callers can tell them apart by code.
 */
#pragma once

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

inline constexpr HRESULT DXGI_ERROR_NOT_FOUND = MakeHResult(0x887A0002);
inline constexpr HRESULT DXGI_ERROR_UNSUPPORTED = MakeHResult(0x887A0004);
inline constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = MakeHResult(0x887A0005);
inline constexpr HRESULT DXGI_ERROR_DEVICE_RESET = MakeHResult(0x887A0007);
// The upper half, 0x8899, marks Direct2D's codes, as 0x887A marks those of DXGI above.
inline constexpr HRESULT D2DERR_WRONG_STATE = MakeHResult(0x88990001);
inline constexpr HRESULT D2DERR_RECREATE_TARGET = MakeHResult(0x8899000C);
inline constexpr HRESULT D2DERR_MAX_TEXTURE_SIZE_EXCEEDED = MakeHResult(0x8899000F);
inline constexpr HRESULT D2DERR_PUSH_POP_UNBALANCED = MakeHResult(0x88990016);
inline constexpr HRESULT D2DERR_BITMAP_CANNOT_DRAW = MakeHResult(0x88990021);
inline constexpr HRESULT D2DERR_INVALID_TARGET = MakeHResult(0x88990024);

}  // namespace VemraDX::platform
