#pragma once

#include "vemra/platform/media/IMFByteStream.h"

namespace VemraDX::platform::detail {

/// Raises MF_E_UNSUPPORTED_BYTESTREAM_TYPE when the headers of a file in the format of this FFmpeg
/// name claim more than the file's bytes can hold, where FFmpeg would act on the claim before it
/// finds out: it builds an index entry for every sample that an MP4 or QuickTime table claims (a
/// table of samples of one size needs no data at all), and allocates and clears what a RIFF list
/// claims for each of its texts. Reads only the headers.
void RefuseOverlongClaims(IMFByteStream& bytes, const char* format);

}  // namespace VemraDX::platform::detail
