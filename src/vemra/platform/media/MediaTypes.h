#pragma once

#include <cstdint>

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Types.h"
#include "vemra/platform/media/WaveFormat.h"

namespace VemraDX::platform {

inline constexpr HRESULT MF_E_INVALIDREQUEST = MakeHResult(0xC00D36B2);
inline constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = MakeHResult(0xC00D36B3);
inline constexpr HRESULT MF_E_INVALIDMEDIATYPE = MakeHResult(0xC00D36B4);
inline constexpr HRESULT MF_E_UNSUPPORTED_BYTESTREAM_TYPE = MakeHResult(0xC00D36C4);
inline constexpr HRESULT MF_E_TOPO_CODEC_NOT_FOUND = MakeHResult(0xC00D5212);

struct MFRatio {
  std::uint32_t Numerator = 0;
  std::uint32_t Denominator = 0;
  bool operator==(const MFRatio&) const = default;
};

/// Uncompressed video, the right way up.
struct VideoMediaType {
  SizeU frameSize;
  MFRatio frameRate;               ///< In frames per second; the average when it varies.
  MFRatio pixelAspectRatio{1, 1};  ///< A pixel's width over its height.
};

}  // namespace VemraDX::platform
