/*
 * Smooths raw input into stored points. `AddPoint` holds the latest three usable inputs in
 * `window`; they give a quadratic curve, which is sampled evenly in t, thinned by
 * `SimplifyPolyline` and appended to the caller's list. A curve starts where the one before it
 * ended, so only the first stores its start. After `Finish`, input bypasses the window.
 */
#include "vemra/ink/StrokeSmoother.h"

#include <type_traits>

namespace VemraDX {
namespace {

constexpr std::size_t WindowSize = 3;
constexpr float SampleSpacing = 5;
constexpr std::uint32_t MinIntervals = 10;
// Reached by a step of 81,920 canvas units, which no pointer makes.
constexpr std::uint32_t MaxIntervals = 1 << 14;
constexpr float Tolerance = 0.1F;

// Ramer-Douglas-Peucker: clears the flags of the inner points that the outline can do without.
template <class StrokePoint>
void SimplifyPolyline(const std::vector<StrokePoint>& points, std::vector<bool>& keep,
                      std::uint32_t first, std::uint32_t last, float tolerance) {
  // Recurses into the part before the farthest point and loops on the part after it. The ends of a
  // part are never cleared, and one without inner points stops at once, with `largest` still 0.
  while (first != last) {
    const StrokePoint a = points[first];
    const StrokePoint b = points[last];
    const float length = Length(a.y - b.y, b.x - a.x);
    const D2D_POINT_2F normal =
        length == 0 ? D2D_POINT_2F{} : D2D_POINT_2F{(a.y - b.y) / length, (b.x - a.x) / length};

    float largest = 0;
    std::uint32_t farthest = first;
    for (std::uint32_t i = first + 1; i < last; ++i) {
      const StrokePoint p = points[i];
      const float distance =
          length == 0 ? Distance(a, p) : std::abs((p.x - a.x) * normal.x + (p.y - a.y) * normal.y);
      if (distance > largest) {
        largest = distance;
        farthest = i;
      }
    }
    if (largest <= tolerance)
      return std::fill(keep.begin() + first + 1, keep.begin() + last, false);
    SimplifyPolyline(points, keep, first, farthest, tolerance);
    first = farthest;
  }
}

std::uint32_t IntervalCount(float distance) {
  const float count = distance / SampleSpacing;
  // Tested before the cast, since converting a float beyond the integer's range is undefined; the
  // negated form catches NaN too. A distance of 72 gives 14 intervals; 30 gives 6, raised to 10.
  if (!(count < MaxIntervals)) return MaxIntervals;
  return std::max(static_cast<std::uint32_t>(count), MinIntervals);
}

// Appends the samples that are needed to follow the curve, all but its start.
template <class StrokePoint>
void FlattenCurve(StrokePoint start, StrokePoint control, StrokePoint end,
                  std::vector<StrokePoint>& result) {
  const std::uint32_t n = IntervalCount(Distance(start, end));
  std::vector<StrokePoint> samples(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // At t = 1 this is exactly `end`, the same midpoint that the next curve starts from, so the
    // two join without a gap.
    samples[i] = Interpolate(Interpolate(start, control, t), Interpolate(control, end, t), t);
  }
  std::vector<bool> keep(n + 1, true);
  SimplifyPolyline(samples, keep, 0, n, Tolerance);
  for (std::uint32_t i = 1; i <= n; ++i) {
    if (keep[i]) result.push_back(samples[i]);
  }
}

}  // namespace

template <class StrokePoint>
std::int32_t StrokeSmoother<StrokePoint>::AddPoint(StrokePoint point) {
  if (!IsUsablePosition(point.x, point.y)) return 0;
  if (finished) return Append({&point, 1});
  if (window.size() == WindowSize) window.erase(window.begin());
  window.push_back(point);
  if (window.size() < WindowSize) return 0;

  // Must be read before the curve is appended. The widths are changed in `window` itself, so the
  // next curve starts as wide as this one ends: 9, 6, 3 become 3, 3, 3.
  const bool isFirstCurve = points.Count() == 0;
  if constexpr (std::is_same_v<StrokePoint, THICK_POINT_2F>) {
    // The first widths come before the speed is known, and would show as a blob.
    if (isFirstCurve) window[0].width = window[1].width = window[2].width;
  }
  const StrokePoint start = Midpoint(window[0], window[1]);
  std::vector<StrokePoint> curve;
  if (isFirstCurve) curve.push_back(start);
  FlattenCurve(start, window[1], Midpoint(window[1], window[2]), curve);
  return Append(curve);
}

template <class StrokePoint>
void StrokeSmoother<StrokePoint>::Finish() {
  finished = true;
  if (!window.empty() && points.Count() == 0) Append({window.data(), 1});
  window.clear();
}

template <class StrokePoint>
std::int32_t StrokeSmoother<StrokePoint>::Append(std::span<const StrokePoint> more) {
  points.Append(more);
  return static_cast<std::int32_t>(more.size());
}

// The member bodies are in this file, so other files can link only these two kinds.
template class StrokeSmoother<D2D_POINT_2F>;
template class StrokeSmoother<THICK_POINT_2F>;

}  // namespace VemraDX
