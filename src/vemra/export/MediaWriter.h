#pragma once

#include <atomic>
#include <memory>

#include "vemra/export/MovieWriters.h"
#include "vemra/platform/base/PixelBufferPool.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/media/IMFSinkWriter.h"

namespace VemraDX {

/// Writes a movie as H.264 and, when it has sound, AAC in MP4, stamping each write with the time
/// that it has counted so far, and reporting each write as progress.
///
/// Order: Create; BeginWriting on SinkWriter(); video writes from one task and sound writes from
/// another, at the same time; Finalize once. A write out of that order returns the sink writer's
/// failure. A failed write counts nothing and reports nothing. The destructor does not finalize.
class MediaWriter final : public IVideoWriter, public IAudioWriter {
 public:
  [[nodiscard]] static HRESULT Create(const std::shared_ptr<IRandomAccessStream>& stream,
                                      const MovieDesc& desc, std::unique_ptr<MediaWriter>& writer);

  MediaWriter(const MovieDesc& desc, std::unique_ptr<IMFSinkWriter> sinkWriter,
              std::uint32_t videoStreamIndex, std::uint32_t audioStreamIndex);

  const MovieDesc* GetDesc() const override { return &desc; }
  const Guid& Id() const { return id; }
  IMFSinkWriter& SinkWriter() const { return *sinkWriter; }

  std::int64_t VideoTime() const override;
  HRESULT WriteFrame(const IWICBitmap& frame, const MovieProgressReporter& reporter) override;

  /// Only when the movie has sound.
  std::int64_t AudioTime() const override;
  HRESULT WriteAudio(const std::uint8_t* pcm, std::int32_t frames,
                     const MovieProgressReporter& reporter,
                     const ClipCancelFlag* cancelFlag) override;
  HRESULT WriteSilence(std::int64_t frames, const MovieProgressReporter& reporter,
                       const ClipCancelFlag* cancelFlag) override;

  [[nodiscard]] HRESULT Finalize();

 private:
  void Report(const MovieProgressReporter& reporter, std::int32_t kind, std::int64_t time) const;

  const Guid id;
  const MovieDesc desc;
  const std::unique_ptr<IMFSinkWriter> sinkWriter;
  const std::uint32_t videoStreamIndex;
  const std::uint32_t audioStreamIndex;
  // The frames on their way to the encoder.
  PixelBufferPool frames;
  // Each belongs to one task, but the other may read it for progress.
  std::atomic<std::int64_t> videoFramesWritten{0};
  std::atomic<std::int64_t> audioFramesWritten{0};
};

}  // namespace VemraDX
