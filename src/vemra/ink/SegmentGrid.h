#pragma once

#include <bitset>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/D2DTypes.h"

namespace VemraDX {

/// Finds what a polyline, stroked at one width with round caps and joins, gives within a box,
/// without looking at every segment: the pixels there that are wholly ink, and the segments that
/// the others depend on. The work grows with the area of the box, not with the length of the line.
///
/// It divides the plane into square cells. A cell notes the segments that reach into it until
/// their ink covers every pixel that touches the cell. When many reach into a cell that stays
/// partly bare, as at the rim of a spot that is shaded for long, it keeps the latest and those
/// nearest to each of a few points spread over the cell, about two pixels apart at most: their
/// ink shapes the rim there. The others can only have added slivers narrower than the points'
/// spacing, which a stroke rarely leaves to one segment alone.
///
/// A thin line never covers a cell alone. For one, the grid also notes a fine lattice of points
/// that lie well inside the ink of some segment, whether or not that segment is kept; once every
/// point about a pixel is one of them, the pixel is wholly ink, as ink is only ever added, and it
/// can be filled outright. A crowded cell then keeps every segment that touches a pixel about it
/// that is not yet wholly ink, and only those: the others change no pixel that is not filled
/// outright, so the drawing stays what the whole polyline gives. Where a spot is shaded for long
/// its pixels fill up, and only segments at its rim stay. A cell whose pixels never fill, as at the
/// tips of flicks that end about one place for long, is pruned by points as for a wide line once it
/// keeps a few hundred, which bounds its cost.
///
/// Units are those of the points. It has no lock.
class SegmentGrid {
 public:
  /// `pixel` is the side of a pixel, both finite.
  /// Only boxes within `area` may be asked about: of a segment, only the part near it is noted.
  SegmentGrid(float width, float pixel, const D2D_RECT_F& area = Everywhere);

  /// What holds for a pixel holds for a somewhat smaller one, as when the view is zoomed in a
  /// little; but what the grid leaves out must stay narrower than a pixel or two. The view must lie
  /// within the grid's area.
  bool Fits(float width, float pixel, const D2D_RECT_F& view = Everywhere) const {
    return width == this->width && pixel <= this->pixel && pixel >= this->pixel * 0.75F &&
           area.left <= view.left && view.right <= area.right && area.top <= view.top &&
           view.bottom <= area.bottom;
  }
  static constexpr D2D_RECT_F Everywhere{-INFINITY, -INFINITY, INFINITY, INFINITY};

  /// Takes in the points beyond those it has. The earlier ones must be the same as before.
  void Extend(std::span<const D2D_POINT_2F> more);
  std::span<const D2D_POINT_2F> Points() const { return points; }

  /// What a drawing of the whole polyline gives within a box.
  struct Found {
    /// Segment i joins points i and i + 1. Ascending, each once.
    std::vector<std::uint32_t> segments;
    /// Where every pixel is wholly ink, whichever segments made it so.
    std::vector<D2D_RECT_F> covered;
  };
  /// Within `box`, the pixels that `covered` does not hold depend only on `segments`, but for
  /// those that `FullPixels` gives.
  Found Near(const D2D_RECT_F& box) const;

  /// The pixels of a target, as its edges lie in the units of the points: at `origin` plus a whole
  /// number of `size`.
  struct PixelLattice {
    D2D_POINT_2F origin;
    D2D_SIZE_F size;
  };
  /// The pixels within `box` that are wholly ink, in runs along rows. Only for a line that keeps a
  /// lattice; none otherwise. The pixels must be no larger than the grid's.
  std::vector<D2D_RECT_F> FullPixels(const D2D_RECT_F& box, const PixelLattice& pixels) const;

 private:
  struct Cell {
    bool covered = false;
    std::vector<std::uint32_t> segments;  ///< Ascending.
    /// How many were kept when it was last pruned.
    std::size_t kept = 0;
  };
  struct CellRange {
    std::int64_t left, top, right, bottom;
    std::int64_t Count() const { return (right - left + 1) * (bottom - top + 1); }
  };
  struct WideSegment {
    std::uint32_t segment;
    D2D_RECT_F reached;
  };

  CellRange CellsOf(const D2D_RECT_F& box) const;
  void Add(std::uint32_t segment);
  /// Notes that `segment` reaches into the cell.
  void Note(Cell& cell, std::int64_t x, std::int64_t y, std::uint32_t segment) const;
  float DistanceTo(std::uint32_t segment, D2D_POINT_2F point) const;
  /// Notes the lattice points that lie well inside the ink of `segment`.
  void MarkInked(D2D_POINT_2F a, D2D_POINT_2F b);
  void MarkInked(std::int64_t x, std::int64_t y);
  /// Whether every lattice point about the box is noted.
  bool IsInked(const D2D_RECT_F& box) const;
  bool IsInked(std::int64_t x, std::int64_t y) const;
  /// Prunes a crowded cell of a line that keeps a lattice: it keeps the segments that reach a
  /// pixel about the cell that is not wholly ink. Answers false when every such pixel is.
  bool KeepReachingBare(Cell& cell, const D2D_RECT_F& about) const;
  /// Prunes a crowded cell of a wide line by points spread over it.
  void KeepNearestToSamples(Cell& cell, const D2D_RECT_F& about) const;

  /// 64 x 64 lattice points.
  using Tile = std::bitset<4096>;

  const float width;
  const float pixel;
  /// How far the pixels of a segment reach from its axis.
  const float reach;
  const float side;
  const D2D_RECT_F area;
  /// Where what a segment reaches is noted: the area, and as far beyond as a cell about its edge
  /// may need.
  const D2D_RECT_F noted;
  std::vector<D2D_POINT_2F> points;
  std::unordered_map<std::uint64_t, Cell> cells;
  std::vector<WideSegment> wide;
  /// The spacing of the lattice, or 0 for a line wide enough to go without one.
  const float latticeStep;
  std::unordered_map<std::uint64_t, Tile> inked;
};

}  // namespace VemraDX
