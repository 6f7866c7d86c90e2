/*
 * Opens source readers and queries them, turning whatever is raised into an HRESULT. Both ways of
 * opening go through one helper, which selects the wanted streams that the file has and notes
 * which they were. The general way accepts a file that lacks a stream, while the way for sound
 * alone makes that a failure.
 */
#include "vemra/playback/SourceReaderFunctions.h"

namespace VemraDX {
namespace {

struct OpenedReader {
  std::shared_ptr<IMFSourceReader> reader;
  MediaStreamFlags found = MediaStreamFlags::None;
};

OpenedReader Open(const std::shared_ptr<IRandomAccessStream>& stream, MediaStreamFlags wanted,
                  std::optional<PcmFormat> audioFormat) {
  // Only the reader is given here; the set of found streams starts as None and grows below.
  OpenedReader opened{MFCreateSourceReaderFromByteStream(MFCreateMFByteStreamOnStreamEx(stream))};
  // A stream is selected only when it is both wanted and there. With Video | Audio wanted (1 | 2 =
  // 3) and a file that has sound only, the set ends as Audio (2).
  if (HasStream(wanted, MediaStreamFlags::Video) && opened.reader->HasVideo()) {
    opened.reader->SelectVideo();
    opened.found = opened.found | MediaStreamFlags::Video;
  }
  if (HasStream(wanted, MediaStreamFlags::Audio) && opened.reader->HasAudio()) {
    opened.reader->SelectAudio(audioFormat);
    opened.found = opened.found | MediaStreamFlags::Audio;
  }
  return opened;
}

std::shared_ptr<IMFSourceReader> OpenAudio(const std::shared_ptr<IRandomAccessStream>& stream,
                                           std::optional<PcmFormat> format) {
  const OpenedReader opened = Open(stream, MediaStreamFlags::Audio, format);
  // Audio was the only stream asked for, so None can only mean that the file has no sound.
  if (opened.found == MediaStreamFlags::None) {
    throw Exception(E_NOINTERFACE, "The media file has no sound");
  }
  return opened.reader;
}

}  // namespace

HRESULT OpenSourceReader(const std::shared_ptr<IRandomAccessStream>& stream,
                         MediaStreamFlags wanted, MediaStreamFlags* found,
                         std::shared_ptr<IMFSourceReader>* reader, bool setAudioFormat,
                         std::uint16_t channels, std::uint16_t bitsPerSample,
                         std::uint32_t samplesPerSecond) {
  return ToHResult([&] {
    std::optional<PcmFormat> audioFormat;
    // Without the flag the three numbers are ignored, and the optional stays empty to ask for the
    // sound's own format.
    if (setAudioFormat) audioFormat = {channels, bitsPerSample, samplesPerSecond};
    const OpenedReader opened = Open(stream, wanted, audioFormat);
    // Written only after the opening has succeeded, so a failure leaves both results as the caller
    // had them.
    if (found) *found = opened.found;
    if (reader) *reader = opened.reader;
  });
}

HRESULT OpenAudioReader(const std::shared_ptr<IRandomAccessStream>& stream,
                        std::shared_ptr<IMFSourceReader>& reader) {
  return ToHResult([&] { reader = OpenAudio(stream, std::nullopt); });
}

HRESULT OpenAudioReader(const std::shared_ptr<IRandomAccessStream>& stream, std::uint16_t channels,
                        std::uint16_t bitsPerSample, std::uint32_t samplesPerSecond,
                        std::shared_ptr<IMFSourceReader>& reader) {
  const PcmFormat format{channels, bitsPerSample, samplesPerSecond};
  return ToHResult([&] { reader = OpenAudio(stream, format); });
}

HRESULT GetSourceDuration(const IMFSourceReader& reader, TimeSpan& duration) {
  return ToHResult([&] { duration = reader.GetDuration(); });
}

HRESULT SeekReader(IMFSourceReader& reader, TimeSpan position) {
  return ToHResult([&] { reader.SetCurrentPosition(position); });
}

HRESULT GetVideoFormat(const IMFSourceReader& reader, std::uint32_t& width, std::uint32_t& height,
                       MFRatio& frameRate) {
  return ToHResult([&] {
    // Read into a local first: if this raises, none of the three results has been touched.
    const VideoMediaType type = reader.GetVideoType();
    width = type.frameSize.width;
    height = type.frameSize.height;
    frameRate = type.frameRate;
  });
}

HRESULT GetAudioWaveFormat(const IMFSourceReader& reader, WAVEFORMATEX& format) {
  return ToHResult([&] { format = ToWaveFormat(reader.GetAudioType()); });
}

}  // namespace VemraDX
