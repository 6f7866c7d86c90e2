#pragma once

#include "vemra/platform/media/IMFByteStream.h"

namespace VemraDX::platform::detail {

/// Raises MF_E_UNSUPPORTED_BYTESTREAM_TYPE when an MP4 or QuickTime file's sample tables claim more
/// samples than its bytes can hold. FFmpeg builds an index entry for every sample that a table
/// claims, and a table of samples of one size needs no data at all: some bytes could otherwise make
/// it fill gigabytes. Reads only the headers of the boxes.
void RefuseOverlongSampleTables(IMFByteStream& bytes);

}  // namespace VemraDX::platform::detail
