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
// from; for a wide line also those nearest to each of a square of points over it, and for a thin
// one those that touch a pixel that is not wholly ink, up to a limit.
constexpr std::size_t MaxPerCell = 8;
constexpr std::size_t Latest = 1;
constexpr std::size_t PruneAfter = 4;
constexpr std::size_t MaxWithLattice = 256;
// The points lie at most this many pixels apart, so that what a left-out segment may have added is
// no wider; a cell of a wide line needs more of them.
constexpr float SampleSpacing = 2.0F;
constexpr int MinSamples = 4;
constexpr int MaxSamples = 12;
constexpr float HalfDiagonal = 0.7072F;
// A line up to this many pixels wide keeps a lattice of inked points this many pixels apart. Within
// a segment's straight edges its ink is exact but for the rounding of the points to fixed point.
constexpr float MaxLatticeWidth = 6;
constexpr float LatticeStep = 0.25F;
constexpr float EdgeTolerance = 0.02F;
constexpr std::int64_t TileSide = 64;
// A segment longer than this many lattice points is left out of it.
constexpr float MaxLatticeLength = 1 << 16;
// Whole pixels are looked for in boxes of at most so many pixels.
constexpr double MaxPixelsFilled = 1 << 20;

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

/// Of the points at height `y`, those that may lie within `within` of the segment from `a` to `b`
/// lie within this span of x; it is empty when its first end lies beyond its second.
std::pair<float, float> RowSpan(D2D_POINT_2F a, D2D_POINT_2F b, float y, float within) {
  float from = std::min(a.x, b.x) - within;
  float to = std::max(a.x, b.x) + within;
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  if (dy == 0) return std::abs(y - a.y) <= within ? std::pair{from, to} : std::pair{1.0F, 0.0F};
  // Within that of the axis through the segment, which is linear in x.
  const float length = std::sqrt(dx * dx + dy * dy);
  const float shift = (y - a.y) * dx / dy;
  const float half = within * length / std::abs(dy);
  return {std::max(from, a.x + shift - half), std::min(to, a.x + shift + half)};
}

std::int64_t TileOf(std::int64_t at) {
  return at >= 0 ? at / TileSide : -((-at - 1) / TileSide) - 1;
}

// Each lattice point vouches for the square of one step about it: these are the first and the last
// that vouch for some part of a span.
std::int64_t LatticeFirst(float at, float step) {
  return static_cast<std::int64_t>(std::floor(at / step + 0.5F));
}
std::int64_t LatticeLast(float at, float step) {
  return static_cast<std::int64_t>(std::ceil(at / step - 0.5F));
}

std::uint64_t Key(std::int64_t x, std::int64_t y) {
  return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
}

}  // namespace

SegmentGrid::SegmentGrid(float width, float pixel, const D2D_RECT_F& area)
    : width(width),
      pixel(pixel),
      reach(std::abs(width) / 2 + 2 * pixel),
      side(std::max(std::abs(width) / 2, pixel)),
      area(area),
      noted(Inflated(area, reach + 2 * side + 2 * pixel)),
      latticeStep(std::abs(width) <= MaxLatticeWidth * pixel ? LatticeStep * pixel : 0) {}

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

// A segment that runs far beyond the area would otherwise take cells all along, or be looked at
// by every box it passes.
void SegmentGrid::Add(std::uint32_t segment) {
  const auto part = PartWithin(points[segment], points[segment + 1], noted);
  if (!part) return;
  const D2D_POINT_2F from = part->from;
  const D2D_POINT_2F to = part->to;
  MarkInked(from, to);
  const D2D_RECT_F box{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                       std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach};
  const CellRange range = CellsOf(box);
  // The box of a slanting segment holds cells that its ink does not reach: row by row, only those
  // about its axis are looked at.
  const float within = reach + side * HalfDiagonal;
  const auto columns = [&](std::int64_t y) {
    const auto [left, right] =
        RowSpan(from, to, (static_cast<float>(y) + 0.5F) * side, within + side);
    return std::pair{std::max(range.left, static_cast<std::int64_t>(std::floor(left / side))),
                     std::min(range.right, static_cast<std::int64_t>(std::floor(right / side)))};
  };
  std::int64_t count = 0;
  for (std::int64_t y = range.top; y <= range.bottom && count <= MaxCellsPerSegment; ++y) {
    const auto [left, right] = columns(y);
    count += std::max<std::int64_t>(right - left + 1, 0);
  }
  if (count > MaxCellsPerSegment) {
    wide.push_back({segment, box});
    return;
  }
  for (std::int64_t y = range.top; y <= range.bottom; ++y) {
    const auto [left, right] = columns(y);
    for (std::int64_t x = left; x <= right; ++x) {
      const D2D_POINT_2F centre{(static_cast<float>(x) + 0.5F) * side,
                                (static_cast<float>(y) + 0.5F) * side};
      if (DistanceTo(segment, centre) > within) continue;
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
  // Pruned again only after a few more, which spreads its cost; with a lattice a cell may keep
  // many, and waits for half as many again.
  const std::size_t more = latticeStep != 0 ? std::max(PruneAfter, cell.kept / 2) : PruneAfter;
  if (cell.segments.size() < std::max(MaxPerCell, cell.kept + more)) return;
  const D2D_RECT_F about{left, top, left + extent, top + extent};
  if (IsInked(about) || (latticeStep != 0 && !KeepReachingBare(cell, about))) {
    cell = {true, {}};
    return;
  }
  // Pixels that are never wholly ink, as at the tips of flicks that end in one place for long,
  // would keep ever more segments; past this many the cell is pruned by points, which bounds the
  // cost of a late point, though it may then lose a sliver of their coverage.
  if (latticeStep == 0 || cell.segments.size() > MaxWithLattice) {
    KeepNearestToSamples(cell, about);
  }
  cell.kept = cell.segments.size();
}

bool SegmentGrid::KeepReachingBare(Cell& cell, const D2D_RECT_F& about) const {
  // The lattice points that vouch for some part of a pixel about the cell, as `IsInked` reads them.
  std::vector<D2D_POINT_2F> bare;
  const std::int64_t x0 = LatticeFirst(about.left, latticeStep);
  const std::int64_t x1 = LatticeLast(about.right, latticeStep);
  const std::int64_t y0 = LatticeFirst(about.top, latticeStep);
  const std::int64_t y1 = LatticeLast(about.bottom, latticeStep);
  for (std::int64_t y = y0; y <= y1; ++y) {
    for (std::int64_t x = x0; x <= x1; ++x) {
      if (!IsInked(x, y)) {
        bare.push_back({static_cast<float>(x) * latticeStep, static_cast<float>(y) * latticeStep});
      }
    }
  }
  if (bare.empty()) return false;
  // A pixel that the ink of a segment touches lies wholly within a pixel's diagonal of that ink,
  // and a pixel that is not wholly ink holds a part of the square that some bare point vouches for.
  const float touching =
      std::abs(width) / 2 + ArcTolerance * pixel + 1.4143F * pixel + latticeStep * HalfDiagonal;
  const std::uint32_t latest = cell.segments.back();
  std::erase_if(cell.segments, [&](std::uint32_t segment) {
    return segment != latest && std::ranges::none_of(bare, [&](D2D_POINT_2F point) {
             return DistanceTo(segment, point) <= touching;
           });
  });
  return true;
}

void SegmentGrid::KeepNearestToSamples(Cell& cell, const D2D_RECT_F& about) const {
  const float inside = std::abs(width) / 2 - ArcTolerance * pixel;
  const float extent = about.right - about.left;
  // Any point lies within this of a sample, which tells how near the nearest segment is to it.
  const int samples = std::clamp(static_cast<int>(std::ceil(extent / (SampleSpacing * pixel))),
                                 MinSamples, MaxSamples);
  const float step = extent / static_cast<float>(samples);
  const float slack = step * HalfDiagonal;
  std::vector<std::uint32_t> kept(cell.segments.end() - Latest, cell.segments.end());
  // A point deep in the ink needs only some kept segment to hold it; a point at the rim needs its
  // nearest, which shapes the rim there.
  std::vector<std::pair<D2D_POINT_2F, std::uint32_t>> deep;
  const float deepWithin = inside - slack;
  bool covered = true;
  for (int i = 0; i < samples; ++i) {
    for (int j = 0; j < samples; ++j) {
      const D2D_POINT_2F sample{about.left + (static_cast<float>(i) + 0.5F) * step,
                                about.top + (static_cast<float>(j) + 0.5F) * step};
      float nearest = INFINITY;
      std::uint32_t nearestSegment = 0;
      for (const std::uint32_t other : cell.segments) {
        if (const float distance = DistanceTo(other, sample); distance < nearest) {
          nearest = distance;
          nearestSegment = other;
        }
      }
      if (nearest <= deepWithin - step / 2) {
        deep.emplace_back(sample, nearestSegment);
      } else {
        covered = false;
        if (nearest <= reach + slack) kept.push_back(nearestSegment);
      }
    }
  }
  for (const auto& [sample, nearestSegment] : deep) {
    const D2D_POINT_2F at = sample;
    const bool held = std::ranges::any_of(
        kept, [&](std::uint32_t other) { return DistanceTo(other, at) <= deepWithin; });
    if (!held) kept.push_back(nearestSegment);
  }
  if (covered) {
    cell = {true, {}};
    return;
  }
  std::ranges::sort(kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  cell.segments = std::move(kept);
}

void SegmentGrid::MarkInked(D2D_POINT_2F a, D2D_POINT_2F b) {
  if (latticeStep == 0) return;
  const float length = Length(b.x - a.x, b.y - a.y);
  if (!(length / latticeStep < MaxLatticeLength) || !IsUsablePosition(a.x, a.y) ||
      !IsUsablePosition(b.x, b.y)) {
    return;
  }
  // Everything within this of a noted point is ink: along the straight edges, and about the ends,
  // where caps and joins are polygons a little inside their arcs.
  const float slack = latticeStep * HalfDiagonal;
  const float alongEdges = std::abs(width) / 2 - EdgeTolerance * pixel - slack;
  const float aboutEnds = std::abs(width) / 2 - ArcTolerance * pixel - slack;
  if (!(alongEdges > 0)) return;
  const float ux = length > 0 ? (b.x - a.x) / length : 1;
  const float uy = length > 0 ? (b.y - a.y) / length : 0;
  const auto lattice = [this](float at) {
    return static_cast<std::int64_t>(std::floor(at / latticeStep));
  };
  for (std::int64_t y = lattice(std::min(a.y, b.y) - alongEdges);
       y <= lattice(std::max(a.y, b.y) + alongEdges) + 1; ++y) {
    const float py = static_cast<float>(y) * latticeStep;
    const auto [from, to] = RowSpan(a, b, py, alongEdges);
    for (std::int64_t x = lattice(from); x <= lattice(to) + 1; ++x) {
      const D2D_POINT_2F p{static_cast<float>(x) * latticeStep, py};
      const float along = (p.x - a.x) * ux + (p.y - a.y) * uy;
      const bool nearEnd = along < slack || along > length - slack;
      if (DistanceToSegment(p, a, b) <= (nearEnd ? aboutEnds : alongEdges)) MarkInked(x, y);
    }
  }
}

void SegmentGrid::MarkInked(std::int64_t x, std::int64_t y) {
  const std::int64_t tileX = TileOf(x);
  const std::int64_t tileY = TileOf(y);
  inked[Key(tileX, tileY)].set(
      static_cast<std::size_t>((y - tileY * TileSide) * TileSide + (x - tileX * TileSide)));
}

bool SegmentGrid::IsInked(std::int64_t x, std::int64_t y) const {
  const std::int64_t tileX = TileOf(x);
  const std::int64_t tileY = TileOf(y);
  const auto tile = inked.find(Key(tileX, tileY));
  return tile != inked.end() && tile->second.test(static_cast<std::size_t>(
                                    (y - tileY * TileSide) * TileSide + (x - tileX * TileSide)));
}

bool SegmentGrid::IsInked(const D2D_RECT_F& box) const {
  if (latticeStep == 0) return false;
  const std::int64_t x0 = LatticeFirst(box.left, latticeStep);
  const std::int64_t x1 = LatticeLast(box.right, latticeStep);
  const std::int64_t y0 = LatticeFirst(box.top, latticeStep);
  const std::int64_t y1 = LatticeLast(box.bottom, latticeStep);
  // Tile by tile, as the box spans few of them.
  for (std::int64_t tileY = TileOf(y0); tileY <= TileOf(y1); ++tileY) {
    for (std::int64_t tileX = TileOf(x0); tileX <= TileOf(x1); ++tileX) {
      const auto tile = inked.find(Key(tileX, tileY));
      if (tile == inked.end()) return false;
      const std::int64_t top = std::max(y0, tileY * TileSide) - tileY * TileSide;
      const std::int64_t bottom = std::min(y1, tileY * TileSide + TileSide - 1) - tileY * TileSide;
      const std::int64_t left = std::max(x0, tileX * TileSide) - tileX * TileSide;
      const std::int64_t right = std::min(x1, tileX * TileSide + TileSide - 1) - tileX * TileSide;
      for (std::int64_t y = top; y <= bottom; ++y) {
        for (std::int64_t x = left; x <= right; ++x) {
          if (!tile->second.test(static_cast<std::size_t>(y * TileSide + x))) return false;
        }
      }
    }
  }
  return true;
}

std::vector<D2D_RECT_F> SegmentGrid::FullPixels(const D2D_RECT_F& box,
                                                const PixelLattice& pixels) const {
  std::vector<D2D_RECT_F> full;
  if (latticeStep == 0 || inked.empty()) return full;
  const double w = pixels.size.width;
  const double h = pixels.size.height;
  const double left = std::floor((box.left - pixels.origin.x) / w);
  const double right = std::floor((box.right - pixels.origin.x) / w);
  const double top = std::floor((box.top - pixels.origin.y) / h);
  const double bottom = std::floor((box.bottom - pixels.origin.y) / h);
  // A box so large is renewed only for a piece far longer than any drawn by hand between two
  // passes; there the whole pixels are left to the segments that the cells keep, and where a cell
  // let go of some a pixel may show lighter.
  if (!((right - left + 1) * (bottom - top + 1) <= MaxPixelsFilled)) return full;
  const auto atX = [&](double i) { return static_cast<float>(pixels.origin.x + i * w); };
  const auto atY = [&](double j) { return static_cast<float>(pixels.origin.y + j * h); };
  for (double j = top; j <= bottom; ++j) {
    bool open = false;
    for (double i = left; i <= right; ++i) {
      const D2D_RECT_F pixel{atX(i), atY(j), atX(i + 1), atY(j + 1)};
      if (!IsInked(pixel)) {
        open = false;
      } else if (open) {
        full.back().right = pixel.right;
      } else {
        full.push_back(pixel);
        open = true;
      }
    }
  }
  return full;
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
