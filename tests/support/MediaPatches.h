#pragma once

#include <cstdint>
#include <vector>

#include "vemra/core/Platform.h"

// Changes to the headers of real files, so that they claim more than their data holds. Each raises
// std::runtime_error when the file is not laid out as ffmpeg writes it.
namespace VemraDX::test {

using Bytes = std::vector<std::uint8_t>;

/// An MP4 of H.264, with its index at the end, whose sequence header claims this picture. The size
/// is a multiple of 16.
void ClaimH264Size(Bytes& mp4, SizeU size);
/// A WebM whose first VP9 key frame claims this picture.
void ClaimVp9Size(Bytes& webm, SizeU size);
/// An MP4 whose first track claims this many samples, all in its first chunk.
void ClaimSampleCount(Bytes& mp4, std::uint32_t samples);
/// An MP4 whose first track's table of times after decoding claims this many entries.
void ClaimTimeOffsets(Bytes& mp4, std::uint32_t entries);
/// A fragmented MP4 whose first run of samples claims this many.
void ClaimFragmentSampleCount(Bytes& mp4, std::uint32_t samples);
/// Zeros what an MP4's samples hold.
void ZeroMediaData(Bytes& mp4);
/// A WAV whose list of texts claims this many bytes.
void ClaimTextBytes(Bytes& wav, std::uint32_t bytes);
/// A WebM whose stated duration is this many milliseconds.
void ClaimDuration(Bytes& webm, double milliseconds);

}  // namespace VemraDX::test
