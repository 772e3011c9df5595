/*
 * Covers the stroke with simple convex pieces and lets an arrangement cut the wanted band out of
 * them. The flattened rings give a rectangle per edge, reaching `width` to both sides, and a join
 * piece per turning corner. `pieces_of` turns every piece counter-clockwise, which the containment
 * test relies on. Ring edges join the piece edges in the arrangement, so that the band can end
 * along the outline itself.
 */
#include "domain/geometry/stroke_band.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <expected>
#include <numbers>
#include <utility>
#include <vector>

#include "base/math/float_ops.hpp"
#include "domain/geometry/arrangement.hpp"
#include "domain/geometry/flatten.hpp"
#include "domain/geometry/internal/even_odd_index.hpp"

namespace florn::domain::region {
namespace {

using Piece = std::vector<RegionPoint>;

// Below this |cross| two edges run on in the same direction: no join.
constexpr double straight_on = 1e-12;
constexpr int most_round_steps = 64;
// Floor for the angle step, in radians: a tolerance of 0 would otherwise mean a division by zero.
constexpr double smallest_step = 0.000001;

// Signed: positive when the points run counter-clockwise in the sense `piece_holds` expects,
// negative when they run the other way.
double shoelace_area(const Piece& piece) {
  double twice = 0.0;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    twice += piece[i].cross(piece[(i + 1) % piece.size()]);
  }
  return 0.5 * twice;
}

// Whether `q` lies in the convex, counter-clockwise piece, boundary included.
bool piece_holds(const Piece& piece, RegionPoint q) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const RegionPoint a = piece[i];
    const RegionPoint b = piece[(i + 1) % piece.size()];
    // A point must lie on or to the left of each edge. Written as a negation so that NaN counts as
    // outside.
    if (!((b - a).cross(q - a) >= 0.0)) return false;
  }
  return true;
}

struct JoinShape {
  StrokeJoin join;
  double width;
  double tolerance;
  double miter_limit;
};

Piece round_join(RegionPoint p, RegionPoint a, RegionPoint b, const JoinShape& shape) {
  const double pi = std::numbers::pi;
  const double a0 = std::atan2(a.y - p.y, a.x - p.x);
  const double a1 = std::atan2(b.y - p.y, b.x - p.x);
  double sweep = a1 - a0;
  // The fold makes the arc go the short way round: from 170° to -170° the difference is -340°,
  // which becomes 20°.
  if (sweep > pi) sweep -= 2.0 * pi;
  if (sweep < -pi) sweep += 2.0 * pi;
  // A chord over an angle s strays width · (1 − cos(s / 2)) from the arc; this solves for s. Width
  // 10 and tolerance 0.1 give about 16.2°, so a quarter turn takes six chords.
  const double step =
      shape.tolerance >= shape.width
          ? pi
          : 2.0 * std::acos(std::clamp(1.0 - shape.tolerance / shape.width, -1.0, 1.0));
  double steps = std::ceil(std::abs(sweep) / base::max_ignoring_nan(step, smallest_step));
  // Catches a sweep of 0 and also NaN, before the cast to int.
  if (!(steps >= 1.0)) steps = 1.0;
  const int n = static_cast<int>(std::min(steps, double{most_round_steps}));
  Piece piece{p, a};
  for (int k = 1; k < n; ++k) {
    const double angle = a0 + k * sweep / n;
    piece.push_back(p + shape.width * RegionPoint{std::cos(angle), std::sin(angle)});
  }
  // Added as given, not recomputed from its angle, so it coincides with the corner of the next
  // edge's rectangle.
  piece.push_back(b);
  return piece;
}

// The piece that fills the outer side of the corner at `p` between an edge
// along `d0` and the next along `d1`; none when they run straight on.
std::optional<Piece> join_piece(RegionPoint p, RegionPoint d0, RegionPoint d1,
                                const JoinShape& shape) {
  const double c = d0.cross(d1);
  if (!(std::abs(c) >= straight_on)) return std::nullopt;
  // At a left turn (`c` > 0) the gap opens on the right, against the left-hand normals.
  const double side = c > 0.0 ? -1.0 : 1.0;
  const RegionPoint n0{-d0.y, d0.x};
  const RegionPoint n1{-d1.y, d1.x};
  const RegionPoint a = p + side * shape.width * n0;
  const RegionPoint b = p + side * shape.width * n1;
  switch (shape.join) {
    case StrokeJoin::Miter: {
      // `m` is where the two outer offset lines meet. At a right angle it lies √2 × `width` from
      // `p`, so a limit of 1 bevels that corner.
      const double t = (b - a).cross(d1) / c;
      const RegionPoint m = a + t * d0;
      if ((m - p).length() <= shape.miter_limit * shape.width) return Piece{p, a, m, b};
      return Piece{p, a, b};
    }
    case StrokeJoin::Round:
      return round_join(p, a, b, shape);
    case StrokeJoin::Bevel:
      return Piece{p, a, b};
  }
  std::unreachable();
}

std::vector<Piece> pieces_of(const std::vector<Ring>& rings, const JoinShape& shape) {
  std::vector<Piece> pieces;
  const double w = shape.width;
  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    std::vector<RegionPoint> directions(n);
    for (std::size_t i = 0; i < n; ++i) {
      directions[i] = normalize_or_zero(ring[(i + 1) % n] - ring[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const RegionPoint d = directions[i];
      // Repeated points have no direction. They get no rectangle, and their zero cross product
      // rules out a join as well.
      if (d.x == 0.0 && d.y == 0.0) continue;
      const RegionPoint normal{-d.y, d.x};
      const RegionPoint from = ring[i];
      const RegionPoint to = ring[(i + 1) % n];
      pieces.push_back({from + w * normal, to + w * normal, to - w * normal, from - w * normal});
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::optional<Piece> join =
          join_piece(ring[(i + 1) % n], directions[i], directions[(i + 1) % n], shape);
      if (join) pieces.push_back(std::move(*join));
    }
  }
  for (Piece& piece : pieces) {
    // The rectangles above are listed clockwise and joins depend on the turn, so the sign of the
    // area decides.
    if (shoelace_area(piece) < 0.0) std::reverse(piece.begin(), piece.end());
  }
  return pieces;
}

void append_closed(const std::vector<RegionPoint>& points, std::vector<RegionEdge>& edges) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    edges.push_back({points[i], points[(i + 1) % points.size()]});
  }
}

}  // namespace

base::Result<Region, RegionError> stroke_band(std::span<const Subpath> subpaths, bool inside,
                                              StrokeJoin join, double width, double tolerance,
                                              double miter_limit) {
  const Region rings{flatten(subpaths, tolerance)};
  if (!std::isfinite(width) || !(width > 0.0) || rings.rings.empty()) {
    return std::unexpected(RegionError::Kind::EmptyRegion);
  }
  const std::vector<Piece> pieces = pieces_of(
      rings.rings,
      JoinShape{.join = join, .width = width, .tolerance = tolerance, .miter_limit = miter_limit});

  std::vector<RegionEdge> edges;
  for (const Ring& ring : rings.rings) append_closed(ring, edges);
  for (const Piece& piece : pieces) append_closed(piece, edges);
  const internal::EvenOddIndex in_rings(rings);
  return arrangement(edges, [&](RegionPoint q) {
    const bool in_stroke = std::any_of(pieces.begin(), pieces.end(),
                                       [&](const Piece& p) { return piece_holds(p, q); });
    // One piece holding the point is enough, so overlapping pieces count once; the even-odd test
    // then picks the side asked for.
    return in_stroke && in_rings.contains(q) == inside;
  });
}

}  // namespace florn::domain::region
