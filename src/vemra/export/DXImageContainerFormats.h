#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"

namespace VemraDX {

/// The containers for saving a renderer's picture or a video frame.
class DXImageContainerFormats {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXImageContainerFormats";

  DXImageContainerFormats() = delete;

  static constexpr Guid Bmp() { return GUID_ContainerFormatBmp; }
  static constexpr Guid Jpeg() { return GUID_ContainerFormatJpeg; }
  static constexpr Guid Png() { return GUID_ContainerFormatPng; }
};

}  // namespace VemraDX
