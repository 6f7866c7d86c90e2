/*
 * Turns released points into spots, ripples and trails, keeps them by pointer id, and draws them
 * according to their age. Advance stamps points with the pass's time, lets the newest trail point
 * set the end of trails near it, then drops what has expired. ExtendTrails has to run before Draw,
 * because a trail shows only through the geometry built there. Ages and opacities follow the `now`
 * that Advance stored, so the marks of one pass agree in time.
 */
#include "vemra/layers/TrajectoryMarks.h"

#include <algorithm>
#include <optional>

#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

using Kind = DXTrajectoryPointKind;
using Mark = DXTimedTrajectoryPoint;

constexpr float TrailRadius = 5;
constexpr double TrailFadeSeconds = 0.5;
// Trails that were drawn in quick succession, like the strokes of a letter, vanish together.
constexpr double TrailGroupSeconds = 2;
constexpr double RippleWidthPerStartRadius = 1.6;

double Square(double value) {
  return value * value;
}

// False also for a duration that is not a number.
bool HasLifeSpan(const Mark& mark) {
  return mark.EndTime > mark.StartTime;
}

// From 0 at the release to 1 at the end.
double Age(const Mark& mark, double now) {
  return (now - mark.StartTime) / (mark.EndTime - mark.StartTime);
}

// Full strength until the last half second, then a quadratic fall to 0. For a life of 5 s, the
// opacity is still 1 at 4.5 s; at 4.75 s half the fade has gone, which leaves 0.5 squared, or
// 0.25. A shorter life fades from its start. The life must be above 0 for the division, and Add
// keeps no other marks.
float TrailOpacity(const Mark& latest, double now) {
  const double life = latest.EndTime - latest.StartTime;
  const double fade = std::min(TrailFadeSeconds, life);
  const double faded = std::max(0.0, (now - latest.StartTime) - (life - fade));
  return static_cast<float>(Square(1 - faded / fade));
}

const ID2D1SolidColorBrush& Tinted(ID2D1SolidColorBrush& brush, const Mark& mark, double opacity) {
  brush.SetColor(ColorToColorF(mark.Color));
  brush.SetOpacity(static_cast<float>(opacity));
  return brush;
}

void DrawRipple(ID2D1DeviceContext& context, ID2D1SolidColorBrush& brush, const Mark& ripple,
                double now) {
  const double age = Age(ripple, now);
  // Fast at first, then slowing: halfway through its life, a ripple from radius 10 to 50 has a
  // growth of 1 - 0.5^4 = 0.9375 and a radius of 47.5, while its opacity is still 0.75.
  const double growth = 1 - Square(Square(age - 1));
  const auto radius =
      static_cast<float>(ripple.StartRadius + growth * (ripple.EndRadius - ripple.StartRadius));
  context.DrawEllipse({{ripple.X, ripple.Y}, radius, radius},
                      Tinted(brush, ripple, 1 - Square(age)),
                      static_cast<float>(ripple.StartRadius * RippleWidthPerStartRadius));
}

// The list must not be empty, which Add and RemoveExpired see to. The newest spot colours the
// whole chain.
void DrawSpots(ID2D1DeviceContext& context, ID2D1SolidColorBrush& brush,
               std::span<const Mark> spots, double now) {
  std::vector<Disc> discs;
  for (const Mark& spot : spots) {
    discs.push_back(
        Disc::WithRadius({spot.X, spot.Y}, spot.StartRadius * (1 - Square(Age(spot, now)))));
  }
  Tinted(brush, spots.back(), 1);
  if (discs.size() > 1) {
    context.FillGeometry(*BuildSmoothChain(context.GetFactory(), discs), brush);
  } else if (const Disc& only = discs.front(); only.IsVisible()) {
    context.FillEllipse({only.centre, only.radius, only.radius}, brush);
  }
}

}  // namespace

void TrajectoryMarks::Advance(double seconds, std::span<const DXTrajectoryPoint> released) {
  now = seconds;
  std::optional<Mark> newestTrailPoint;
  for (const DXTrajectoryPoint& point : released) {
    const Mark mark{point, now, now + point.Duration};
    Add(mark);
    if (mark.Kind == Kind::Trail && HasLifeSpan(mark) &&
        (!newestTrailPoint || mark.EndTime > newestTrailPoint->EndTime)) {
      newestTrailPoint = mark;
    }
  }
  // Before the removal, so that an older trail whose time is just up can still be carried on by
  // the new point.
  if (newestTrailPoint) EndTrailsWith(*newestTrailPoint);
  RemoveExpired();
}

void TrajectoryMarks::Add(const Mark& mark) {
  changed = true;
  if (!HasLifeSpan(mark)) {
    // It is over at once, and takes along what it would have replaced.
    if (mark.Kind == Kind::Ripple) ripples.erase(mark.PointerId);
    if (mark.Kind == Kind::Trail) trails.erase(mark.PointerId);
  } else if (mark.Kind == Kind::Spot) {
    spots[mark.PointerId].push_back(mark);
  } else if (mark.Kind == Kind::Ripple) {
    ripples[mark.PointerId] = mark;
  } else if (mark.Kind == Kind::Trail) {
    Trail& trail = trails[mark.PointerId];
    trail.latest = mark;
    trail.points.push_back({{mark.X, mark.Y}, TrailRadius});
  }
}

void TrajectoryMarks::EndTrailsWith(const Mark& newest) {
  for (auto& [id, trail] : trails) {
    // With a newest end of 12, a trail ending at 10.5 moves to 12, and one ending at 10 keeps its
    // time. An end later than the newest gives a negative difference, so that trail is shortened
    // to match.
    if (newest.EndTime - trail.latest.EndTime < TrailGroupSeconds) {
      trail.latest.StartTime = newest.StartTime;
      trail.latest.EndTime = newest.EndTime;
    }
  }
}

void TrajectoryMarks::RemoveExpired() {
  const auto hasExpired = [&](const Mark& mark) { return mark.EndTime < now; };
  std::size_t removed = 0;
  for (auto& [id, list] : spots) removed += std::erase_if(list, hasExpired);
  std::erase_if(spots, [](const auto& entry) { return entry.second.empty(); });
  removed += std::erase_if(ripples, [&](const auto& entry) { return hasExpired(entry.second); });
  removed +=
      std::erase_if(trails, [&](const auto& entry) { return hasExpired(entry.second.latest); });
  // A removed mark leaves nothing in the maps to tell of it, yet the picture has to be drawn once
  // more without it.
  changed = changed || removed > 0;
}

bool TrajectoryMarks::HaveChanged() const {
  return changed || !spots.empty() || !ripples.empty() ||
         std::ranges::any_of(trails, [&](const auto& entry) {
           const Trail& trail = entry.second;
           // A geometry that has not been drawn yet counts too, since the initial -1 equals no
           // opacity.
           return trail.geometry && TrailOpacity(trail.latest, now) != trail.shownOpacity;
         });
}

void TrajectoryMarks::DropDeviceResources() {
  for (auto& [id, trail] : trails) trail.coverage.Drop();
}

void TrajectoryMarks::ExtendTrails(const ID2D1Factory& factory) {
  for (auto& [id, trail] : trails) {
    const std::span<const Disc> points = trail.points;
    if (points.size() < 2 || points.size() == trail.joined) continue;
    // Starts at the last joined point, so that the new part connects: with B and C joined and D
    // and E new, the addition is C-D-E, while the mask gets B-C-D-E.
    const auto addition =
        BuildStraightChain(factory, points.subspan(std::max<std::size_t>(trail.joined, 1) - 1));
    trail.geometry = trail.geometry ? trail.geometry->CombineWithGeometry(*addition) : addition;
    // The capsule before goes into the mask again, so that the joint is filled in one go.
    trail.coverage.Add(trail.joined == 2 ? BuildStraightChain(factory, points) : addition);
    trail.points.erase(trail.points.begin(), trail.points.end() - 2);
    trail.joined = 2;
  }
}

// However long a trail is, it is one fill of the pixels that it covers.
void TrajectoryMarks::Draw(ID2D1DeviceContext& context) {
  const auto brush = context.CreateSolidColorBrush({});
  for (auto& [id, trail] : trails) {
    if (!trail.geometry) continue;
    trail.shownOpacity = TrailOpacity(trail.latest, now);
    trail.coverage.Show(context, *trail.geometry, Tinted(*brush, trail.latest, trail.shownOpacity));
  }
  for (const auto& [id, ripple] : ripples) DrawRipple(context, *brush, ripple, now);
  for (const auto& [id, list] : spots) DrawSpots(context, *brush, list, now);
  // Not before: after a failure the next pass has to draw again.
  changed = false;
}

}  // namespace VemraDX
