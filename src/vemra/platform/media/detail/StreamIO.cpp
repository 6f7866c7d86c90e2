/*
 * Lets FFmpeg read or write an IMFByteStream through an AVIOContext whose callbacks are the static
 * functions here. FFmpeg hands the object's address back to them, so it must not move while the
 * context is in use. Exceptions must not cross FFmpeg's C code: Guarded keeps them, and
 * ThrowIfStreamFailed raises them once FFmpeg has returned.
 */
#include "vemra/platform/media/detail/StreamIO.h"

#include <algorithm>
#include <cstdio>

namespace VemraDX::platform::detail {
namespace {
constexpr int BufferSize = 32 * 1024;
}

StreamIO::StreamIO(std::shared_ptr<IMFByteStream> byteStream, Mode mode)
    : stream(std::move(byteStream)), origin(mode == Mode::Write ? stream->Position() : 0) {
  const bool writes = mode == Mode::Write;
  Handle<std::uint8_t, av_free> buffer(
      static_cast<std::uint8_t*>(Allocated(av_malloc(BufferSize))));
  context.reset(
      Allocated(avio_alloc_context(buffer.get(), BufferSize, writes, this, writes ? nullptr : Read,
                                   writes ? Write : nullptr, Seek)));
  (void)buffer.release();  // FFmpeg may swap it for another, so it is freed through the context.
}

void StreamIO::Free(AVIOContext* context) {
  av_free(context->buffer);
  avio_context_free(&context);
}

void StreamIO::ThrowIfStreamFailed() const {
  if (failure) throw *failure;
}

// After the first failure the stream is not touched again, and each further callback answers EIO,
// so the first exception is the one kept.
template <class Operation>
auto StreamIO::Guarded(void* self, Operation operation) {
  auto& io = *static_cast<StreamIO*>(self);
  try {
    if (!io.failure) return operation(io);
  } catch (...) {
    io.failure = CurrentException();
  }
  return decltype(operation(io)){AVERROR(EIO)};
}

int StreamIO::Read(void* self, std::uint8_t* buffer, int size) {
  return Guarded(self, [&](StreamIO& io) {
    // Short reads would make the format probe judge by too few bytes.
    const std::size_t count =
        ReadFully(*io.stream, io.position, {buffer, static_cast<std::size_t>(size)});
    io.position += count;
    // FFmpeg expects AVERROR_EOF at the end rather than a count of zero.
    return count == 0 ? AVERROR_EOF : static_cast<int>(count);
  });
}

int StreamIO::Write(void* self, std::uint8_t* buffer, int size) {
  return Guarded(self, [&](StreamIO& io) {
    io.stream->WriteAt(io.origin + io.position, {buffer, static_cast<std::size_t>(size)});
    io.position += static_cast<std::uint64_t>(size);
    io.written = std::max(io.written, io.position);
    // Leaves the stream's own position behind everything written, even after FFmpeg goes back:
    // with 5000 bytes written, changing 4 bytes at 40 still leaves it at origin + 5000.
    io.stream->Seek(io.origin + io.written);
    return size;
  });
}

std::int64_t StreamIO::Seek(void* self, std::int64_t offset, int whence) {
  return Guarded(self, [&](StreamIO& io) -> std::int64_t {
    if (whence == AVSEEK_SIZE) {
      return static_cast<std::int64_t>(io.context->write_flag ? io.written : io.stream->Size());
    }
    // FFmpeg resolves relative seeks itself.
    if (whence != SEEK_SET || offset < 0) return AVERROR(EINVAL);
    // Only the number moves here; the next Read or Write uses it.
    io.position = static_cast<std::uint64_t>(offset);
    return offset;
  });
}

}  // namespace VemraDX::platform::detail
