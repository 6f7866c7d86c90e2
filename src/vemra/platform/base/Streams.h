#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace VemraDX::platform {

/// Bytes that are read and written by position. Hosts may implement it.
///
/// Readers keep positions of their own and take the content to begin at 0, so any number of them
/// can share a stream, and an implementation must accept calls from several threads at once.
/// A writer begins at Position() and leaves it behind what it wrote. Failures are exceptions.
class IRandomAccessStream {
 public:
  virtual ~IRandomAccessStream() = default;

  virtual std::uint64_t Size() const = 0;

  /// Returns how many bytes were read. That may be fewer than asked for, and is 0 only at the end.
  virtual std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> buffer) = 0;

  /// Writes all of `bytes`, growing the stream when needed.
  virtual void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) = 0;

  /// Passes on whatever the stream still holds back.
  virtual void Flush() {}

  std::uint64_t Position() const { return writePosition; }
  void Seek(std::uint64_t position) { writePosition = position; }

  /// Writes at Position() and advances it.
  void Write(std::span<const std::uint8_t> bytes);

 private:
  std::atomic<std::uint64_t> writePosition{0};
};

/// Fills as much of `buffer` as the stream holds from `position` on, and returns that count.
std::size_t ReadFully(IRandomAccessStream& stream, std::uint64_t position,
                      std::span<std::uint8_t> buffer);

class InMemoryRandomAccessStream final : public IRandomAccessStream {
 public:
  explicit InMemoryRandomAccessStream(std::vector<std::uint8_t> content = {});

  std::uint64_t Size() const override;
  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> buffer) override;
  void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) override;

  /// A copy of the content.
  std::vector<std::uint8_t> Bytes() const;

 private:
  mutable std::mutex mutex;
  std::vector<std::uint8_t> content;
};

/// A block of bytes of fixed capacity, of which the first Length() are in use.
class IBuffer {
 public:
  explicit IBuffer(std::uint32_t capacity) : bytes(capacity) {}

  std::uint32_t Capacity() const { return static_cast<std::uint32_t>(bytes.size()); }
  std::uint32_t Length() const { return length; }
  /// Raises invalid-argument beyond the capacity.
  void Length(std::uint32_t value);

  /// The whole capacity.
  std::span<std::uint8_t> Data() { return bytes; }

 private:
  std::vector<std::uint8_t> bytes;
  std::uint32_t length = 0;
};

}  // namespace VemraDX::platform
