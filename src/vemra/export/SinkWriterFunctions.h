#pragma once

#include <cstdint>
#include <memory>

#include "vemra/export/ClipCancelFlag.h"
#include "vemra/platform/base/PixelBufferPool.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/imaging/IWICBitmapSource.h"
#include "vemra/platform/media/IMFSinkWriter.h"

// How the export drives the MP4 sink writer. These return the failure of the first call that
// fails, and raise only to cancel. Times and durations are in 100 ns units.
namespace VemraDX {

/// Frames per second of each frame-rate row, 0 to 7.
inline constexpr MFRatio FrameRates[] = {{60, 1},       {60000, 1001}, {50, 1}, {30, 1},
                                         {30000, 1001}, {25, 1},       {24, 1}, {24000, 1001}};
/// The AAC stream's bytes per second of each row, 0 to 3.
inline constexpr std::uint32_t AacBytesPerSecond[] = {12000, 16000, 20000, 24000};

[[nodiscard]] HRESULT CreateMp4SinkWriter(const std::shared_ptr<IRandomAccessStream>& stream,
                                          std::unique_ptr<IMFSinkWriter>& sinkWriter);

/// Rows outside the tables give invalid-argument.
[[nodiscard]] HRESULT AddVideoStream(IMFSinkWriter& sinkWriter, std::uint32_t width,
                                     std::uint32_t height, std::int32_t frameRateRow,
                                     std::int32_t profile, std::uint32_t& streamIndex);
[[nodiscard]] HRESULT AddAudioStream(IMFSinkWriter& sinkWriter, std::uint32_t channels,
                                     std::uint32_t bitsPerSample, std::uint32_t sampleRate,
                                     std::int32_t aacBitrateRow, std::uint32_t& streamIndex);

/// Copies the top-left part of 32-bit rows `stride` bytes apart (negative goes up) into a frame;
/// the rest of the frame stays black. The frame's memory comes from `pool`.
[[nodiscard]] HRESULT WriteVideoSample(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex,
                                       std::int64_t time, const std::uint8_t* firstRow,
                                       std::int32_t stride, std::uint32_t copyWidth,
                                       std::uint32_t copyHeight, std::uint32_t frameWidth,
                                       std::uint32_t frameHeight, std::int64_t duration,
                                       PixelBufferPool& pool);
/// The bitmap's bytes as they are, clipped to the frame.
[[nodiscard]] HRESULT WriteVideoBitmap(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex,
                                       std::int64_t time, const IWICBitmap& bitmap,
                                       std::uint32_t frameWidth, std::uint32_t frameHeight,
                                       std::int64_t duration, PixelBufferPool& pool);

/// S_FALSE for fewer than one frame.
[[nodiscard]] HRESULT WriteAudioSample(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex,
                                       std::int64_t time, const std::uint8_t* pcm,
                                       std::int32_t frames, std::uint16_t channels,
                                       std::uint16_t bitsPerSample, std::uint32_t sampleRate);
/// Zeros in samples of at most one second. The flag is tested after each; once it is set, the
/// current task is cancelled, and what was written stays.
[[nodiscard]] HRESULT WriteSilenceSamples(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex,
                                          std::int64_t time, std::int64_t frames,
                                          std::uint16_t channels, std::uint16_t bitsPerSample,
                                          std::uint32_t sampleRate,
                                          const ClipCancelFlag* cancelFlag);

}  // namespace VemraDX
