/*
 * Holds the stream logic that does not depend on where the bytes live, and a stream kept in a
 * vector. The vector's stream takes its mutex in each call, so a reader sees a write either whole
 * or not at all.
 */
#include "vemra/platform/base/Streams.h"

#include <algorithm>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

void IRandomAccessStream::Write(std::span<const std::uint8_t> bytes) {
  // The position moves only after WriteAt returns, so a write that throws leaves it unchanged.
  WriteAt(writePosition, bytes);
  writePosition += bytes.size();
}

std::size_t ReadFully(IRandomAccessStream& stream, std::uint64_t position,
                      std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t count = stream.ReadAt(position + filled, buffer.subspan(filled));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

InMemoryRandomAccessStream::InMemoryRandomAccessStream(std::vector<std::uint8_t> content)
    : content(std::move(content)) {}

std::uint64_t InMemoryRandomAccessStream::Size() const {
  const std::lock_guard guard(mutex);
  return content.size();
}

std::size_t InMemoryRandomAccessStream::ReadAt(std::uint64_t position,
                                               std::span<std::uint8_t> buffer) {
  const std::lock_guard guard(mutex);
  // Must come before subspan, whose offset may not exceed the size.
  if (position >= content.size()) return 0;
  const auto rest = std::span(content).subspan(static_cast<std::size_t>(position));
  const std::size_t count = std::min(rest.size(), buffer.size());
  std::copy_n(rest.begin(), count, buffer.begin());
  return count;
}

void InMemoryRandomAccessStream::WriteAt(std::uint64_t position,
                                         std::span<const std::uint8_t> bytes) {
  const std::lock_guard guard(mutex);
  // Subtracting avoids the overflow that position + bytes.size() could have.
  if (position > content.max_size() - bytes.size()) {
    throw Exception(STG_E_MEDIUMFULL, "A stream in memory cannot grow that large");
  }
  const auto start = static_cast<std::size_t>(position);
  // Never shrinks, and fills a gap with zeros: with 10 bytes held, writing 4 at 12 gives 16, while
  // writing 4 at 2 keeps 10.
  content.resize(std::max(content.size(), start + bytes.size()));
  std::ranges::copy(bytes, content.data() + start);
}

std::vector<std::uint8_t> InMemoryRandomAccessStream::Bytes() const {
  const std::lock_guard guard(mutex);
  return content;
}

void IBuffer::Length(std::uint32_t value) {
  if (value > Capacity()) throw Exception(E_INVALIDARG, "The length exceeds the buffer's capacity");
  length = value;
}

}  // namespace VemraDX::platform
