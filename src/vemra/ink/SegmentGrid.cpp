#include "vemra/ink/SegmentGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vemra/ink/StrokePoints.h"

namespace VemraDX {
namespace {

// A segment that spans more cells than this is looked at by its box in every search instead.
constexpr std::int64_t MaxCellsPerSegment = 1 << 12;
// Far beyond what can be drawn, cells are merged.
constexpr float MaxCell = 1 << 30;
// Round caps and joins are drawn as polygons that stay within a tenth of a pixel of the arc.
constexpr float ArcTolerance = 0.25F;
// A cell that many segments reach into keeps at least the latest of them, which the stroke goes on
// from, and those nearest to each of a square of points over it.
constexpr std::size_t MaxPerCell = 8;
constexpr std::size_t Latest = 1;
// The points lie at most this many pixels apart, so that what a left-out segment may have added is
// no wider; a cell of a wide line needs more of them.
constexpr float SampleSpacing = 2.0F;
constexpr int MinSamples = 4;
constexpr int MaxSamples = 12;
constexpr float HalfDiagonal = 0.7072F;

float DistanceToSegment(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float lengthSquared = dx * dx + dy * dy;
  const float along = (p.x - a.x) * dx + (p.y - a.y) * dy;
  const float t = lengthSquared > 0 ? std::clamp(along / lengthSquared, 0.0F, 1.0F) : 0.0F;
  const float x = p.x - (a.x + t * dx);
  const float y = p.y - (a.y + t * dy);
  return std::sqrt(x * x + y * y);
}

std::uint64_t Key(std::int64_t x, std::int64_t y) {
  return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
}

}  // namespace

SegmentGrid::SegmentGrid(float width, float pixel)
    : width(width),
      pixel(pixel),
      reach(std::abs(width) / 2 + 2 * pixel),
      side(std::max(std::abs(width) / 2, pixel)) {}

SegmentGrid::CellRange SegmentGrid::CellsOf(const D2D_RECT_F& box) const {
  const auto cell = [this](float at) {
    return static_cast<std::int64_t>(std::clamp(std::floor(at / side), -MaxCell, MaxCell));
  };
  return {cell(box.left), cell(box.top), cell(box.right), cell(box.bottom)};
}

float SegmentGrid::DistanceTo(std::uint32_t segment, D2D_POINT_2F point) const {
  return DistanceToSegment(point, points[segment], points[segment + 1]);
}

void SegmentGrid::Extend(std::span<const D2D_POINT_2F> more) {
  for (const D2D_POINT_2F& point : more) {
    points.push_back(point);
    if (points.size() > 1) Add(static_cast<std::uint32_t>(points.size() - 2));
  }
}

void SegmentGrid::Add(std::uint32_t segment) {
  const D2D_POINT_2F from = points[segment];
  const D2D_POINT_2F to = points[segment + 1];
  const D2D_RECT_F box{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                       std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach};
  const CellRange range = CellsOf(box);
  if (range.Count() > MaxCellsPerSegment) {
    wide.push_back({segment, box});
    return;
  }
  for (std::int64_t y = range.top; y <= range.bottom; ++y) {
    for (std::int64_t x = range.left; x <= range.right; ++x) {
      const D2D_POINT_2F centre{(static_cast<float>(x) + 0.5F) * side,
                                (static_cast<float>(y) + 0.5F) * side};
      // The box of a slanting segment holds cells that its ink does not reach.
      if (DistanceTo(segment, centre) > reach + side * HalfDiagonal) continue;
      Note(cells[Key(x, y)], x, y, segment);
    }
  }
}

void SegmentGrid::Note(Cell& cell, std::int64_t x, std::int64_t y, std::uint32_t segment) const {
  if (cell.covered) return;
  // Every pixel that touches the cell lies within a pixel of it, and must lie inside the ink.
  const float inside = std::abs(width) / 2 - ArcTolerance * pixel;
  const float left = static_cast<float>(x) * side - pixel;
  const float top = static_cast<float>(y) * side - pixel;
  const float extent = side + 2 * pixel;
  const bool coversAlone = std::ranges::all_of(
      std::array{D2D_POINT_2F{left, top}, D2D_POINT_2F{left + extent, top},
                 D2D_POINT_2F{left, top + extent}, D2D_POINT_2F{left + extent, top + extent}},
      [&](D2D_POINT_2F corner) { return DistanceTo(segment, corner) <= inside; });
  if (coversAlone) {
    cell = {true, {}};
    return;
  }
  cell.segments.push_back(segment);
  if (cell.segments.size() < MaxPerCell) return;

  // Any point lies within this of a sample, which tells how near the nearest segment is to it.
  const int samples = std::clamp(static_cast<int>(std::ceil(extent / (SampleSpacing * pixel))),
                                 MinSamples, MaxSamples);
  const float step = extent / static_cast<float>(samples);
  const float slack = step * HalfDiagonal;
  std::vector<std::uint32_t> kept(cell.segments.end() - Latest, cell.segments.end());
  bool covered = true;
  for (int i = 0; i < samples; ++i) {
    for (int j = 0; j < samples; ++j) {
      const D2D_POINT_2F sample{left + (static_cast<float>(i) + 0.5F) * step,
                                top + (static_cast<float>(j) + 0.5F) * step};
      float nearest = INFINITY;
      std::uint32_t nearestSegment = 0;
      for (const std::uint32_t other : cell.segments) {
        if (const float distance = DistanceTo(other, sample); distance < nearest) {
          nearest = distance;
          nearestSegment = other;
        }
      }
      covered = covered && nearest <= inside - slack;
      if (nearest <= reach + slack) kept.push_back(nearestSegment);
    }
  }
  if (covered) {
    cell = {true, {}};
    return;
  }
  std::ranges::sort(kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  cell.segments = std::move(kept);
}

SegmentGrid::Found SegmentGrid::Near(const D2D_RECT_F& box) const {
  Found found;
  const auto take = [&found, this](std::int64_t x, std::int64_t y, const Cell& cell) {
    if (!cell.covered) {
      found.segments.insert(found.segments.end(), cell.segments.begin(), cell.segments.end());
      return;
    }
    // A pixel whose centre lies within half a pixel of a covered cell touches it.
    const D2D_RECT_F inked{
        static_cast<float>(x) * side - pixel / 2, static_cast<float>(y) * side - pixel / 2,
        static_cast<float>(x + 1) * side + pixel / 2, static_cast<float>(y + 1) * side + pixel / 2};
    D2D_RECT_F* const before = found.covered.empty() ? nullptr : &found.covered.back();
    if (before && before->top == inked.top && before->right >= inked.left &&
        before->left < inked.left) {
      before->right = inked.right;
    } else {
      found.covered.push_back(inked);
    }
  };
  const CellRange range = CellsOf(box);
  if (range.Count() > static_cast<std::int64_t>(cells.size())) {
    // A box larger than all the cells there are: looking at each of them is cheaper.
    for (const auto& [key, cell] : cells) {
      const auto x = static_cast<std::int32_t>(key >> 32);
      const auto y = static_cast<std::int32_t>(key & 0xFFFFFFFFU);
      if (range.left <= x && x <= range.right && range.top <= y && y <= range.bottom) {
        take(x, y, cell);
      }
    }
  } else {
    for (std::int64_t y = range.top; y <= range.bottom; ++y) {
      for (std::int64_t x = range.left; x <= range.right; ++x) {
        if (const auto cell = cells.find(Key(x, y)); cell != cells.end()) take(x, y, cell->second);
      }
    }
  }
  for (const auto& [segment, reached] : wide) {
    if (Overlap(reached, box)) found.segments.push_back(segment);
  }
  std::ranges::sort(found.segments);
  found.segments.erase(std::unique(found.segments.begin(), found.segments.end()),
                       found.segments.end());
  return found;
}

}  // namespace VemraDX
