#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/media/IMFByteStream.h"
#include "vemra/platform/media/IMFSample.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform {

inline constexpr HRESULT MF_E_SINK_NO_STREAMS = MakeHResult(0xC00D4A38);

/// H.264 as the file stores it. The profile is a value of H.264's profile_idc (66, 77 or 100).
struct H264MediaType {
  SizeU frameSize;
  MFRatio frameRate;
  std::uint32_t averageBitrate = 0;  ///< Bits per second.
  std::uint32_t profile = 77;
  bool isProgressive = true;
  MFRatio pixelAspectRatio{1, 1};
};

/// AAC-LC as the file stores it.
struct AacMediaType {
  PcmFormat format;                         ///< What it decodes to.
  std::uint32_t averageBytesPerSecond = 0;  ///< 12000, 16000, 20000 or 24000.
};

using EncodedMediaType = std::variant<H264MediaType, AacMediaType>;

/// What a stream is fed with: opaque BGR32 pictures of the stream's size, or PCM.
using RawMediaType = std::variant<VideoMediaType, PcmFormat>;

/// One picture, top row first, in PixelFormat::BGR32 at the stream's frame size.
struct VideoBufferSample : IMFSample {
  std::shared_ptr<const PixelBuffer> pixels;
};

struct SinkWriterAttributes {
  bool disableConverters = false;  ///< Must stay false: every stream converts its input.
};

/// Encodes streams into one MP4 file on a host's stream.
///
/// Order: AddStream and SetInputMediaType for each stream, BeginWriting, then WriteSample for any
/// stream from any thread (each stream's samples in increasing time), then Finalize once. A call
/// out of this order raises MF_E_INVALIDREQUEST.
///
/// WriteSample hands the sample to the stream's own encoding thread and returns; it waits only
/// while that stream's small queue is full, or while its time runs more than half a second ahead of
/// a stream that is still being written, so that the file comes out interleaved. A stream that has
/// had nothing for a moment no longer holds the others back.
///
/// Sample times are rounded to the encoder's time base, so n x 333333 is frame n at 30/1. PCM may
/// come in blocks of any size. The encoders' start-up delay is hidden by the file's edit lists, so
/// both streams begin at 0. Pictures are stored as BT.709 in limited range, and tagged so.
///
/// The first failure of an encoder or of the byte stream is raised by the next WriteSample and by
/// Finalize; the file then stays as it was written. Destroying the writer without Finalize stops
/// the encoding threads and finishes nothing.
class IMFSinkWriter {
 public:
  virtual ~IMFSinkWriter() = default;

  /// Returns the new stream's index, counting from 0.
  virtual std::uint32_t AddStream(const EncodedMediaType& type) = 0;
  /// Raises MF_E_INVALIDMEDIATYPE when the input does not suit the stream's type.
  virtual void SetInputMediaType(std::uint32_t stream, const RawMediaType& type) = 0;

  /// Writes the file's header.
  virtual void BeginWriting() = 0;

  /// The picture's size must be the stream's. PCM must be whole frames of the stream's format.
  virtual void WriteSample(std::uint32_t stream, VideoBufferSample sample) = 0;
  virtual void WriteSample(std::uint32_t stream, AudioSample sample) = 0;

  /// Drains the encoders and completes the file. Also a file without any sample.
  virtual void Finalize() = 0;
};

/// The container is chosen by the extension of `url`; only ".mp4" is known, and anything else
/// raises MF_E_UNSUPPORTED_BYTESTREAM_TYPE. The bytes go to `stream`, from its position on.
std::unique_ptr<IMFSinkWriter> MFCreateSinkWriterFromURL(std::wstring_view url,
                                                         std::shared_ptr<IMFByteStream> stream,
                                                         const SinkWriterAttributes& attributes);

}  // namespace VemraDX::platform
