#pragma once

#include <cstdint>
#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/media/IMFSourceReader.h"
#include "vemra/playback/MediaStreamFlags.h"

// How the component opens and queries media files. These functions run on any thread and never
// raise, and they write their results only on success.

namespace VemraDX {

/// Opens a reader with the wanted streams selected. One that the file lacks is no failure: it is
/// left out of `found`. Either result may be null. The last three arguments give the PCM format
/// when `setAudioFormat` is true.
[[nodiscard]] HRESULT OpenSourceReader(const std::shared_ptr<IRandomAccessStream>& stream,
                                       MediaStreamFlags wanted, MediaStreamFlags* found,
                                       std::shared_ptr<IMFSourceReader>* reader,
                                       bool setAudioFormat = false, std::uint16_t channels = 0,
                                       std::uint16_t bitsPerSample = 0,
                                       std::uint32_t samplesPerSecond = 0);

/// Opens the sound alone, in its own format or in the given one. E_NOINTERFACE when there is none.
[[nodiscard]] HRESULT OpenAudioReader(const std::shared_ptr<IRandomAccessStream>& stream,
                                      std::shared_ptr<IMFSourceReader>& reader);
[[nodiscard]] HRESULT OpenAudioReader(const std::shared_ptr<IRandomAccessStream>& stream,
                                      std::uint16_t channels, std::uint16_t bitsPerSample,
                                      std::uint32_t samplesPerSecond,
                                      std::shared_ptr<IMFSourceReader>& reader);

[[nodiscard]] HRESULT GetSourceDuration(const IMFSourceReader& reader, TimeSpan& duration);

/// Video may resume before the position, so read forward from there. Audio resumes at it.
[[nodiscard]] HRESULT SeekReader(IMFSourceReader& reader, TimeSpan position);

/// These fail with MF_E_INVALIDSTREAMNUMBER when the reader was not opened with such a stream.
[[nodiscard]] HRESULT GetVideoFormat(const IMFSourceReader& reader, std::uint32_t& width,
                                     std::uint32_t& height, MFRatio& frameRate);
[[nodiscard]] HRESULT GetAudioWaveFormat(const IMFSourceReader& reader, WAVEFORMATEX& format);

}  // namespace VemraDX
