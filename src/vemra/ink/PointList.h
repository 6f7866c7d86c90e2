#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace VemraDX {

/// The points of a stroke and its clones. Any thread: a host may replace them while several layers
/// draw them.
template <class StrokePoint>
class PointList {
  static_assert(std::endian::native == std::endian::little, "Point bytes are copied as they are");

 public:
  std::uint32_t Count() const {
    const std::lock_guard guard(mutex);
    return static_cast<std::uint32_t>(points.size());
  }

  void Append(std::span<const StrokePoint> more) {
    const std::lock_guard guard(mutex);
    points.insert(points.end(), more.begin(), more.end());
  }

  /// A copy of the points from `first` on.
  std::vector<StrokePoint> From(std::size_t first) const {
    const std::lock_guard guard(mutex);
    return {points.begin() + std::min(first, points.size()), points.end()};
  }

  void ReadBytes(std::span<std::uint8_t> buffer) const {
    const std::lock_guard guard(mutex);
    const std::size_t size = std::min(buffer.size(), std::span(points).size_bytes());
    if (size > 0) std::memcpy(buffer.data(), points.data(), size);
  }

  void AssignBytes(std::span<const std::uint8_t> bytes) {
    const std::lock_guard guard(mutex);
    points.resize(bytes.size() / sizeof(StrokePoint));
    if (!points.empty()) std::memcpy(points.data(), bytes.data(), std::span(points).size_bytes());
  }

 private:
  mutable std::mutex mutex;
  std::vector<StrokePoint> points;
};

}  // namespace VemraDX
