/*
 * Wraps the sink writer in functions that return HRESULTs: one opens the MP4 writer on a stream,
 * two add the video and sound streams, and the rest put pictures, sound or silence into timed
 * samples. The streams must be added first, as the writes need the index that adding gives.
 * Exceptions become failure codes at each function's edge, except that cancellation during silence
 * passes through as an exception. Nothing here keeps the movie's time; the caller passes it in.
 */
#include "vemra/export/SinkWriterFunctions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace VemraDX {
namespace {

constexpr std::int64_t UnitsPerSecond = 10'000'000;

// Takes the table as an array reference so that Count comes from its type; a row outside 0 to
// Count - 1 raises instead of reading past the end.
template <class Row, std::size_t Count>
const Row& RowOf(const Row (&table)[Count], std::int32_t row, const char* name) {
  if (row < 0 || static_cast<std::size_t>(row) >= Count) {
    throw Exception(E_INVALIDARG, std::string("There is no such ") + name);
  }
  return table[row];
}

// Silence is cancelled by raising, which must pass through the HRESULT.
template <class Body>
HRESULT KeepingCancellation(Body&& body) {
  try {
    body();
    return S_OK;
  } catch (const Exception& failure) {
    // Only E_CANCELED goes on as an exception; other failures become their codes, so a caller that
    // writes silence has to expect both.
    if (failure.HResult() == E_CANCELED) throw;
    return ReturnFailure(failure);
  } catch (...) {
    return ReturnFailure(CurrentException());
  }
}

}  // namespace

HRESULT CreateMp4SinkWriter(const std::shared_ptr<IRandomAccessStream>& stream,
                            std::unique_ptr<IMFSinkWriter>& sinkWriter) {
  return ToHResult([&] {
    const auto bytes = MFCreateMFByteStreamOnStreamEx(stream);
    const SinkWriterAttributes attributes{.disableConverters = false};
    // The name only tells the container format; the bytes go to the given stream.
    sinkWriter = MFCreateSinkWriterFromURL(L".mp4", bytes, attributes);
  });
}

HRESULT AddVideoStream(IMFSinkWriter& sinkWriter, std::uint32_t width, std::uint32_t height,
                       std::int32_t frameRateRow, std::int32_t profile,
                       std::uint32_t& streamIndex) {
  return ToHResult([&] {
    const MFRatio rate = RowOf(FrameRates, frameRateRow, "frame rate");
    const double fps = static_cast<double>(rate.Numerator) / rate.Denominator;
    const SizeU size{width, height};
    // The bit rate allows 0.2 bits a pixel: 1280 by 720 at 30 frames per second is 27,648,000
    // pixels a second, so 5,529,600 bits a second.
    const H264MediaType output{
        .frameSize = size,
        .frameRate = rate,
        .averageBitrate = static_cast<std::uint32_t>(fps * (width * height) * 0.2),
        .profile = static_cast<std::uint32_t>(profile)};
    const std::uint32_t index = sinkWriter.AddStream(output);
    sinkWriter.SetInputMediaType(index, VideoMediaType{size, rate, {1, 1}});
    // Set last, so a failure above leaves the caller's index unchanged.
    streamIndex = index;
  });
}

HRESULT AddAudioStream(IMFSinkWriter& sinkWriter, std::uint32_t channels,
                       std::uint32_t bitsPerSample, std::uint32_t sampleRate,
                       std::int32_t aacBitrateRow, std::uint32_t& streamIndex) {
  return ToHResult([&] {
    const PcmFormat format{static_cast<std::uint16_t>(channels),
                           static_cast<std::uint16_t>(bitsPerSample), sampleRate};
    const std::uint32_t index = sinkWriter.AddStream(
        AacMediaType{format, RowOf(AacBytesPerSecond, aacBitrateRow, "AAC rate")});
    sinkWriter.SetInputMediaType(index, format);
    streamIndex = index;
  });
}

HRESULT WriteVideoSample(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex, std::int64_t time,
                         const std::uint8_t* firstRow, std::int32_t stride, std::uint32_t copyWidth,
                         std::uint32_t copyHeight, std::uint32_t frameWidth,
                         std::uint32_t frameHeight, std::int64_t duration, PixelBufferPool& pool) {
  return ToHResult([&] {
    const SizeU size{frameWidth, frameHeight};
    auto frame = pool.Take(size, PixelFormat::BGR32);
    const std::uint32_t rows = std::min(copyHeight, frameHeight);
    // BGR32 takes 4 bytes a pixel, so 1280 pixels are 5120 bytes. Taking the smaller sizes crops a
    // larger picture and puts a smaller one at the top left; nothing is scaled.
    const std::size_t rowBytes = std::size_t{std::min(copyWidth, frameWidth)} * 4;
    if (rows > 0 && rowBytes > 0) NotNull(firstRow, "picture");
    // A frame from the pool holds an older picture where the copy does not reach.
    if (rows < frameHeight || rowBytes < frame->Stride()) {
      std::fill(frame->Bytes().begin(), frame->Bytes().end(), std::uint8_t{0});
    }
    for (std::uint32_t y = 0; y < rows; ++y) {
      // The offset is computed in ptrdiff_t so that a negative stride, for a picture stored bottom
      // row first, steps backwards from `firstRow`.
      std::memcpy(frame->Row(y), firstRow + std::ptrdiff_t{stride} * y, rowBytes);
    }
    VideoBufferSample sample;
    sample.time = TimeSpan{time};
    sample.duration = TimeSpan{duration};
    sample.pixels = std::move(frame);
    sinkWriter.WriteSample(streamIndex, std::move(sample));
  });
}

HRESULT WriteVideoBitmap(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex, std::int64_t time,
                         const IWICBitmap& bitmap, std::uint32_t frameWidth,
                         std::uint32_t frameHeight, std::int64_t duration, PixelBufferPool& pool) {
  std::shared_ptr<const PixelBuffer> pixels;
  if (const HRESULT result = ToHResult([&] { pixels = bitmap.GetPixels(); }); Failed(result)) {
    return result;
  }
  return WriteVideoSample(
      sinkWriter, streamIndex, time, pixels->Row(0), static_cast<std::int32_t>(pixels->Stride()),
      std::min(frameWidth, pixels->Width()), std::min(frameHeight, pixels->Height()), frameWidth,
      frameHeight, duration, pool);
}

HRESULT WriteAudioSample(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex, std::int64_t time,
                         const std::uint8_t* pcm, std::int32_t frames, std::uint16_t channels,
                         std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
  if (frames < 1) return S_FALSE;
  return ToHResult([&] {
    const std::size_t bytes = std::size_t(frames) * (channels * bitsPerSample / 8u);
    AudioSample sample;
    sample.time = TimeSpan{time};
    // Rounds down: 1024 frames at 44100 Hz last 232,199 units.
    sample.duration = TimeSpan{std::int64_t{frames} * UnitsPerSecond / sampleRate};
    // The samples are copied, so the caller may reuse its buffer once this returns.
    sample.pcm.assign(NotNull(pcm, "sound"), pcm + bytes);
    sinkWriter.WriteSample(streamIndex, std::move(sample));
  });
}

HRESULT WriteSilenceSamples(IMFSinkWriter& sinkWriter, std::uint32_t streamIndex, std::int64_t time,
                            std::int64_t frames, std::uint16_t channels,
                            std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                            const ClipCancelFlag* cancelFlag) {
  if (frames <= 0) return S_FALSE;
  return KeepingCancellation([&] {
    const std::int64_t bytesPerFrame = channels * bitsPerSample / 8;
    const std::int64_t total = frames * bytesPerFrame;
    // At most one second goes into a sample, which bounds the memory and the wait for a
    // cancellation: 100,000 frames at 44100 Hz become 44,100, 44,100 and 11,800.
    const std::int64_t chunkLimit = bytesPerFrame * sampleRate;
    std::int64_t written = 0;
    std::int64_t elapsed = 0;
    while (written < total) {
      const std::int64_t length = std::min(total - written, chunkLimit);
      AudioSample sample;
      sample.time = TimeSpan{time + elapsed};
      sample.duration = TimeSpan{length / bytesPerFrame * UnitsPerSecond / sampleRate};
      sample.pcm.assign(static_cast<std::size_t>(length), 0);
      sinkWriter.WriteSample(streamIndex, std::move(sample));
      written += length;
      // A full chunk is exactly 10,000,000 units, so only the last chunk can round, and no error
      // builds up in the times.
      elapsed += (length / bytesPerFrame) * UnitsPerSecond / sampleRate;
      // Tested after each chunk, so the chunks already handed to the sink writer are not taken
      // back when this raises.
      ThrowIfCancelled(cancelFlag);
    }
  });
}

}  // namespace VemraDX
