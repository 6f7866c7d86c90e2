/*
 * Wraps an in-memory stream and numbers the calls to it, throwing once a call's number reaches the
 * chosen limit. The counters and limits are atomic, so a test can read or change them while
 * another thread uses the stream.
 */
#pragma once

#include <atomic>
#include <limits>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Streams.h"

namespace VemraDX::test {

/// A stream in memory that counts its reads and writes, and fails them from a chosen one on.
class FailingStream final : public IRandomAccessStream {
 public:
  static constexpr HRESULT ReadError = STG_E_READFAULT;
  static constexpr HRESULT WriteError = STG_E_MEDIUMFULL;
  static constexpr int Never = std::numeric_limits<int>::max();

  explicit FailingStream(std::vector<std::uint8_t> bytes = {}) : content(std::move(bytes)) {}

  std::uint64_t Size() const override { return content.Size(); }

  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> buffer) override {
    // The count before this call is compared, so a limit of 2 lets reads 0 and 1 pass and fails
    // the third. Failed reads are counted too.
    if (reads++ >= firstFailingRead) throw Exception(ReadError, "The test's stream cannot be read");
    return content.ReadAt(position, buffer);
  }

  void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) override {
    // Throws before the content is touched, so a failed write leaves no partial data.
    if (writes++ >= firstFailingWrite) throw Exception(WriteError, "The test's stream is full");
    content.WriteAt(position, bytes);
  }

  InMemoryRandomAccessStream content;
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  /// Counted from 0.
  std::atomic<int> firstFailingRead{Never};
  std::atomic<int> firstFailingWrite{Never};
};

}  // namespace VemraDX::test
