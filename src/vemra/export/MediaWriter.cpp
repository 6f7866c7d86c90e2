/*
 * Creates an MP4 sink writer with its streams and stamps what is written with times computed from
 * two frame counters. A write takes its time from the counter, hands the data to the sink writer,
 * and only after success advances the counter and reports the new time. Because times come from
 * the totals, a write that went uncounted would shift everything after it on that stream.
 */
#include "vemra/export/MediaWriter.h"

#include "vemra/core/SharedFunctions.h"
#include "vemra/export/SinkWriterFunctions.h"

namespace VemraDX {

HRESULT MediaWriter::Create(const std::shared_ptr<IRandomAccessStream>& stream,
                            const MovieDesc& desc, std::unique_ptr<MediaWriter>& writer) {
  std::unique_ptr<IMFSinkWriter> sinkWriter;
  std::uint32_t videoIndex = 0;
  std::uint32_t audioIndex = 0;
  HRESULT result = CreateMp4SinkWriter(stream, sinkWriter);
  // Each step runs only if those before it succeeded, and `writer` is assigned last, so a failure
  // leaves it as the caller passed it.
  if (!Failed(result)) {
    result = AddVideoStream(*sinkWriter, desc.width, desc.height, desc.frameRateIndex,
                            desc.h264Profile, videoIndex);
  }
  if (!Failed(result) && desc.hasAudio) {
    result = AddAudioStream(*sinkWriter, desc.channels, desc.bitsPerSample, desc.sampleRate,
                            desc.aacBitrateIndex, audioIndex);
  }
  if (Failed(result)) return result;
  return ToHResult([&] {
    writer = std::make_unique<MediaWriter>(desc, std::move(sinkWriter), videoIndex, audioIndex);
  });
}

MediaWriter::MediaWriter(const MovieDesc& desc, std::unique_ptr<IMFSinkWriter> sinkWriter,
                         std::uint32_t videoStreamIndex, std::uint32_t audioStreamIndex)
    : id(NewGuid()),
      desc(desc),
      sinkWriter(NotNull(std::move(sinkWriter), "sink writer")),
      videoStreamIndex(videoStreamIndex),
      audioStreamIndex(audioStreamIndex) {}

std::int64_t MediaWriter::VideoTime() const {
  return videoFramesWritten * desc.frameDuration;
}

std::int64_t MediaWriter::AudioTime() const {
  // Dividing the running total keeps rounding from adding up: one frame at 44100 Hz is 226 units,
  // yet 44100 frames give exactly 10,000,000, not 44100 times 226.
  return audioFramesWritten * 10'000'000 / desc.sampleRate;
}

HRESULT MediaWriter::WriteFrame(const IWICBitmap& frame, const MovieProgressReporter& reporter) {
  const HRESULT result = WriteVideoBitmap(*sinkWriter, videoStreamIndex, VideoTime(), frame,
                                          desc.width, desc.height, desc.frameDuration, frames);
  if (Failed(result)) return result;
  ++videoFramesWritten;
  // The counter has already moved, so the report gives the end of this picture: 333333 after the
  // first one at the default frame duration.
  Report(reporter, 1, VideoTime());
  return S_OK;
}

HRESULT MediaWriter::WriteAudio(const std::uint8_t* pcm, std::int32_t frames,
                                const MovieProgressReporter& reporter, const ClipCancelFlag*) {
  if (frames <= 0) return S_FALSE;
  const HRESULT result = WriteAudioSample(*sinkWriter, audioStreamIndex, AudioTime(), pcm, frames,
                                          desc.channels, desc.bitsPerSample, desc.sampleRate);
  if (Failed(result)) return result;
  audioFramesWritten += frames;
  Report(reporter, 2, AudioTime());
  return S_OK;
}

HRESULT MediaWriter::WriteSilence(std::int64_t frames, const MovieProgressReporter& reporter,
                                  const ClipCancelFlag* cancelFlag) {
  if (frames <= 0) return S_FALSE;
  // A cancelled silence raises out of this call, so the count below stays where it was.
  const HRESULT result =
      WriteSilenceSamples(*sinkWriter, audioStreamIndex, AudioTime(), frames, desc.channels,
                          desc.bitsPerSample, desc.sampleRate, cancelFlag);
  if (Failed(result)) return result;
  audioFramesWritten += frames;
  Report(reporter, 2, AudioTime());
  return S_OK;
}

HRESULT MediaWriter::Finalize() {
  return ToHResult([this] { sinkWriter->Finalize(); });
}

void MediaWriter::Report(const MovieProgressReporter& reporter, std::int32_t kind,
                         std::int64_t time) const {
  if (reporter) reporter({id, kind, {desc.totalDuration, time}});
}

}  // namespace VemraDX
