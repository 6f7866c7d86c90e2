#pragma once

#include <cstdint>
#include <span>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/media/IMFSinkWriter.h"
#include "vemra/platform/media/detail/Mp4Muxer.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace VemraDX::platform::detail {

/// One encoder, whose packets go to the muxer. One thread at a time.
class StreamEncoder {
 public:
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;
  virtual ~StreamEncoder() = default;

  /// Sends the frames that are held back and then the encoder's last packets.
  virtual void Flush();

 protected:
  StreamEncoder(CodecHandle codec, Mp4Muxer& muxer);

  /// Null drains the encoder.
  void Encode(const AVFrame* frame);

  const CodecHandle codec;

 private:
  Mp4Muxer& muxer;
  const int streamIndex;
  const PacketHandle packet = NewPacket();
};

/// libx264 from opaque BGR32 pictures, converted to BT.709 4:2:0 in limited range.
class VideoEncoder final : public StreamEncoder {
 public:
  VideoEncoder(const H264MediaType& type, Mp4Muxer& muxer);

  void Encode(const VideoBufferSample& sample);

 private:
  AVFrame& PictureFrame();

  const ScalerHandle scaler;
  // Kept from one picture to the next: the encoder copies what it needs before it returns.
  FrameHandle picture;
  std::int64_t lastPts = AV_NOPTS_VALUE;
};

/// FFmpeg's own AAC encoder from interleaved PCM, cut into the encoder's blocks.
class AudioEncoder final : public StreamEncoder {
 public:
  AudioEncoder(const AacMediaType& type, Mp4Muxer& muxer);

  void Encode(const AudioSample& sample);
  void Flush() override;

 private:
  void EncodeBlock(int frames);

  const PcmFormat input;
  const ResamplerHandle converter;
  Handle<AVAudioFifo, av_audio_fifo_free> fifo;
  std::int64_t nextPts = AV_NOPTS_VALUE;
};

}  // namespace VemraDX::platform::detail
