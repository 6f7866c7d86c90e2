#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "vemra/platform/media/IMFByteStream.h"
#include "vemra/platform/media/detail/FFmpeg.h"

namespace VemraDX::platform::detail {

/// Lets FFmpeg read or write a host's stream, at a position of its own. One thread at a time.
///
/// Exceptions cannot pass through FFmpeg, which may also mistake a failed read for the end of the
/// file. So the stream's first failure is kept: call ThrowIfStreamFailed after each FFmpeg call
/// that may have touched the stream, before looking at its result.
class StreamIO {
 public:
  enum class Mode {
    Read,   ///< The file begins at 0.
    Write,  ///< The file begins at the stream's position, which is kept behind all that is written.
  };

  StreamIO(std::shared_ptr<IMFByteStream> stream, Mode mode);
  StreamIO(const StreamIO&) = delete;
  StreamIO& operator=(const StreamIO&) = delete;

  /// For a format context's `pb`. This object must outlive that context.
  AVIOContext* Context() const { return context.get(); }

  /// After a failure every transfer fails, without reaching the stream.
  void ThrowIfStreamFailed() const;

 private:
  static void Free(AVIOContext* context);
  static int Read(void* self, std::uint8_t* buffer, int size);
  static int Write(void* self, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* self, std::int64_t offset, int whence);

  template <class Operation>
  static auto Guarded(void* self, Operation operation);

  const std::shared_ptr<IMFByteStream> stream;
  const std::uint64_t origin;
  std::uint64_t position = 0;
  std::uint64_t written = 0;
  std::optional<Exception> failure;
  Handle<AVIOContext, &StreamIO::Free> context;
};

}  // namespace VemraDX::platform::detail
