#include "domain/geometry/arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/math/float_ops.hpp"
#include "domain/geometry/internal/arrangement_scanning_all.hpp"
#include "domain/geometry/internal/dense_cells.hpp"
#include "domain/geometry/internal/edge_crossings.hpp"
#include "domain/geometry/internal/operand_arrangement.hpp"

namespace florn::domain::region {
namespace {

// One flag a piece or edge, a byte each: read and set far more often than
// stored, which packed bits make dearer.
using Flags = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Scale

struct Box {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  void include(RegionPoint p) {
    min_x = base::min_ignoring_nan(min_x, p.x);
    min_y = base::min_ignoring_nan(min_y, p.y);
    max_x = base::max_ignoring_nan(max_x, p.x);
    max_y = base::max_ignoring_nan(max_y, p.y);
  }
  bool is_empty() const { return !(min_x <= max_x) || !(min_y <= max_y); }
  double diagonal() const {
    if (is_empty()) return 0.0;
    return RegionPoint{max_x - min_x, max_y - min_y}.length();
  }
};

// How far apart two points may be and still count as one.
struct Scale {
  double extent = 1.0;  // S: the diagonal of the edges' box, at least 1
  double epsilon = 1e-9;
  RegionPoint origin;  // the box's lower corner
  // More than the rounding of any coordinate in the box (infinite when the
  // box is): lookups widen their windows by it.
  double rounding = 0.0;
  // The reference road for tests: every lookup below scans everything.
  bool scan_all = false;
  // The largest coordinate of the edges with finite ends, and the box of
  // the finite points, both measured in the same pass as the extent.
  double largest_finite = 0.0;
  internal::DenseCells::Box finite_box;
};

Scale scale_of(std::span<const RegionEdge> edges) {
  Box box;
  Scale scale;
  // Mostly every coordinate is finite: then both boxes are the plain one,
  // taken in the same order, and the largest coordinate is the largest
  // magnitude of the box's sides.
  bool all_finite = true;
  const auto largest_of = domain::internal::largest_coordinate_of;
  for (const RegionEdge& edge : edges) {
    if (!domain::internal::has_finite_ends(edge)) {
      all_finite = false;
      break;
    }
    for (const RegionPoint p : {edge.start, edge.end}) {
      box.min_x = std::min(box.min_x, p.x);
      box.min_y = std::min(box.min_y, p.y);
      box.max_x = std::max(box.max_x, p.x);
      box.max_y = std::max(box.max_y, p.y);
    }
  }
  if (all_finite) {
    scale.finite_box = {box.min_x, box.min_y, box.max_x, box.max_y};
    if (!edges.empty()) {
      scale.largest_finite =
          std::max({std::abs(box.min_x), std::abs(box.min_y), std::abs(box.max_x), std::abs(box.max_y)});
    }
  } else {
    box = {};
    scale.largest_finite = 0.0;
    for (const RegionEdge& edge : edges) {
      box.include(edge.start);
      box.include(edge.end);
      scale.finite_box.include(edge.start);
      scale.finite_box.include(edge.end);
      if (!domain::internal::has_finite_ends(edge)) continue;
      scale.largest_finite = std::max(scale.largest_finite, largest_of(edge));
    }
  }
  scale.extent = base::max_ignoring_nan(box.diagonal(), 1.0);
  scale.epsilon = 1e-9 * scale.extent;
  if (!box.is_empty()) scale.origin = {box.min_x, box.min_y};
  scale.rounding = 16.0 * std::numeric_limits<double>::epsilon() *
                   (std::max(std::abs(scale.origin.x), std::abs(scale.origin.y)) + scale.extent);
  return scale;
}

bool within(RegionPoint a, RegionPoint b, double epsilon) {
  // Mostly the very same point (the ends pieces share): at distance 0.
  if (a == b) return true;
  // Points apart by more than ε on either axis are farther than ε: the
  // rounded root of a rounded sum of squares is never below either side
  // (the root of x × x rounded is |x|), so the distance need not be taken.
  if (std::abs(a.x - b.x) > epsilon || std::abs(a.y - b.y) > epsilon) return false;
  return a.distance(b) <= epsilon;
}

// Whether `a.distance(b) > epsilon`, to the bit, without the root where
// either axis alone tells (as in `within`); NaN is never farther.
bool farther(RegionPoint a, RegionPoint b, double epsilon) {
  if (a == b) return false;
  if (std::abs(a.x - b.x) > epsilon || std::abs(a.y - b.y) > epsilon) return true;
  return a.distance(b) > epsilon;
}

// ---------------------------------------------------------------------------
// Point lookup
//
// Finds the points within ε of a query without scanning them all. Each
// query is an end of a piece, so where every edge's neighbours are known
// (the edges that come within far more than ε of it), the points within ε
// lie on the pieces of the query's own edge and of its neighbours: those
// are read, which for a few pieces an edge costs less than filing every
// point. Otherwise cells hold a few points each, and a query reads the
// cells under a window of twice ε and the coordinates' rounding around it,
// mostly one.

class PointGrid {
 public:
  // Point 2k is piece k's start, 2k + 1 its end. The pieces lie on the
  // edges, so the edges' box serves for theirs (one a rounding past it
  // falls in the end cells all the same).
  PointGrid(std::span<const RegionEdge> pieces, const Scale& scale)
      : cells_(scale.finite_box, scale.extent / 4096.0, 8.0 * static_cast<double>(pieces.size()) + 64.0),
        half_(2.0 * scale.epsilon + scale.rounding), scan_all_(scale.scan_all), count_(2 * pieces.size()) {
    if (scan_all_) return;
    cells_.reserve(count_);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const RegionEdge& piece = pieces[k];
      cells_.add(cells_.column_of(piece.start.x), cells_.row_of(piece.start.y), static_cast<std::uint32_t>(2 * k));
      cells_.add(cells_.column_of(piece.end.x), cells_.row_of(piece.end.y), static_cast<std::uint32_t>(2 * k + 1));
    }
    cells_.finish();
  }

  // The pieces of each edge and its neighbours instead of cells:
  // `piece_starts` as `pieces_of_edges` gives them, `params` each edge's
  // neighbours, every edge within far more than ε of it among them.
  PointGrid(std::vector<std::uint32_t> piece_starts, const domain::internal::EdgeParams& params)
      : cells_({}, 0.0, 1.0), half_(0.0), scan_all_(false), count_(2 * std::size_t{piece_starts.back()}),
        params_(&params), piece_starts_(std::move(piece_starts)) {}

  // Each edge's pieces, piece_starts[e] .. piece_starts[e + 1], from each
  // piece's edge (ascending).
  static std::vector<std::uint32_t> pieces_of_edges(std::span<const std::uint32_t> sources, std::size_t edge_count) {
    std::vector<std::uint32_t> starts(edge_count + 1, 0);
    for (const std::uint32_t edge : sources) ++starts[edge + 1];
    for (std::size_t e = 1; e <= edge_count; ++e) starts[e] += starts[e - 1];
    return starts;
  }

  // Whether reading the pieces of each edge and its neighbours costs less
  // than filing the points in cells: the pieces read for the queries of
  // each edge's pieces, against a few a piece. (Round shapes crossing a
  // few times read about three; spiky ones crossing by the hundred, more
  // than the cells would.)
  static bool by_edges_pays(std::span<const std::uint32_t> piece_starts, const domain::internal::EdgeParams& params) {
    constexpr std::size_t read_per_piece = 8;
    const std::size_t budget = read_per_piece * std::size_t{piece_starts.back()};
    const auto on = [&](std::size_t e) { return std::size_t{piece_starts[e + 1] - piece_starts[e]}; };
    // Mostly a bound tells already, without walking the neighbours: every
    // edge is among its neighbours' neighbours, so on(e) × on(n) summed over
    // each edge e and neighbour n is at most on(e)² summed the same way,
    // on(e)² times e's count of neighbours.
    std::size_t bound = 0;
    for (std::size_t e = 0; e + 1 < piece_starts.size(); ++e) {
      const std::size_t degree = params.neighbour_starts[e + 1] - params.neighbour_starts[e];
      bound += on(e) * on(e) * (1 + degree);
    }
    if (bound <= budget) return true;
    std::size_t read = 0;
    for (std::size_t e = 0; e + 1 < piece_starts.size(); ++e) {
      std::size_t near = on(e);
      if (near == 0) continue;
      for (const std::uint32_t other : params.neighbours_of(e)) near += on(other);
      read += near * on(e);
      if (read > budget) return false;
    }
    return true;
  }

  // Whether the neighbours' road is taken.
  bool by_edges() const { return params_ != nullptr; }

  // Calls `visit(k)` once for every point k in the neighbourhood of
  // `point`, an end of a piece of edge `edge` (a superset of the points
  // within ε), in no particular order.
  template <typename Visit>
  void visit_near(RegionPoint point, std::uint32_t edge, Visit visit) const {
    if (!scan_all_ && params_ == nullptr) {
      cells_.within(point, half_, visit);
      return;
    }
    // Runs of points in order: all of them when scanning all, else the
    // ends of the pieces of the edge itself, then of its neighbours.
    const std::span<const std::uint32_t> others =
        params_ != nullptr ? params_->neighbours_of(edge) : std::span<const std::uint32_t>{};
    for (std::size_t n = 0; n <= others.size(); ++n) {
      std::size_t from = 0;
      std::size_t to = count_;
      if (params_ != nullptr) {
        const std::uint32_t e = n == 0 ? edge : others[n - 1];
        from = 2 * std::size_t{piece_starts_[e]};
        to = 2 * std::size_t{piece_starts_[e + 1]};
      }
      for (std::size_t end = from; end < to; ++end) visit(static_cast<std::uint32_t>(end));
    }
  }

 private:
  internal::DenseCells cells_;
  double half_;
  bool scan_all_;
  std::size_t count_;
  // With the neighbours' road: each edge's pieces,
  // piece_starts_[e] .. piece_starts_[e + 1].
  const domain::internal::EdgeParams* params_ = nullptr;
  std::vector<std::uint32_t> piece_starts_;
};

// ---------------------------------------------------------------------------
// Splitting

// Cuts every edge at its crossings; pieces no longer than ε are merged into
// their neighbours. Then the ends of other edges that lie on an edge's
// piece (collinear edges overlapping, or an edge stopping on another
// without a crossing the test could tell) cut that piece there too, unless
// they lie within ε of its ends, so that overlapping stretches become
// repeated pieces with the same ends. Only ends on the edge's line to a
// thousandth of ε do: one nearer than ε but off the line would bend the
// piece onto it, off the edge the inside test measures, and the sides
// tested beside the piece could fall on one side of the edge. With
// `at_feet` (touches taken within ε, off the line too) the piece is cut at
// the point of the edge nearest the end instead, which keeps it on the
// edge; the end and that point are one within ε. False when there would be
// too many pieces.
// A cut passed over for lying within ε of the last one, and that last
// point: the ends of other edges' pieces at the same crossing are one point
// with it.
struct Snapped {
  RegionPoint cut;
  RegionPoint kept;
};

// (Rare, and out of the way of the splitting loop.)
[[gnu::cold]] [[gnu::noinline]] void record_snapped(std::vector<Snapped>& snapped, RegionPoint cut, RegionPoint kept) {
  snapped.push_back({cut, kept});
}

bool split(std::span<const RegionEdge> edges, const domain::internal::EdgeParams& params,
           double epsilon, std::vector<RegionEdge>& pieces, std::vector<std::uint32_t>& sources,
           std::vector<Snapped>& snapped, bool at_feet) {
  pieces.reserve(edges.size() + edges.size() / 4);
  sources.reserve(edges.size() + edges.size() / 4);
  std::vector<double> at;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const RegionEdge& edge = edges[i];
    const std::span<const domain::internal::EdgeParams::Touch> touches = params.touches_of(i);
    if (params[i].empty() && touches.empty()) {
      // Mostly nothing cuts the edge: it is one piece, as the walk below
      // would give.
      if (!farther(edge.end, edge.start, epsilon)) continue;
      pieces.push_back(edge);
      sources.push_back(static_cast<std::uint32_t>(i));
      if (pieces.size() > static_cast<std::size_t>(piece_limit)) return false;
      continue;
    }
    // The crossings in order, then the end, in one allocation. (The start,
    // at 0, would be passed over: nothing is above the initial last
    // parameter there.)
    at.reserve(params[i].size() + 1);
    at.assign(params[i].begin(), params[i].end());
    if (at.size() > 16) {
      std::sort(at.begin(), at.end());
    } else {
      for (std::size_t k = 1; k < at.size(); ++k) {
        const double param = at[k];
        std::size_t j = k;
        for (; j > 0 && at[j - 1] > param; --j) at[j] = at[j - 1];
        at[j] = param;
      }
    }
    at.push_back(1.0);
    std::size_t touch = 0;
    const auto emit = [&](RegionPoint from, RegionPoint to) {
      pieces.push_back({from, to});
      sources.push_back(static_cast<std::uint32_t>(i));
      return pieces.size() <= static_cast<std::size_t>(piece_limit);
    };
    double last_param = 0.0;
    RegionPoint last_point = edge.start;
    for (const double param : at) {
      if (param <= last_param) continue;
      const RegionPoint point =
          param >= 1.0 ? edge.end : edge.start + param * (edge.end - edge.start);
      if (!farther(point, last_point, epsilon)) {
        if (point != last_point) [[unlikely]] record_snapped(snapped, point, last_point);
        continue;
      }
      // The touches before this cut that lie clear of both its ends.
      for (; touch < touches.size() && touches[touch].param < param; ++touch) {
        const RegionPoint on = at_feet ? edge.start + touches[touch].param * (edge.end - edge.start)
                                       : touches[touch].point;
        if (!(touches[touch].param > last_param) || !farther(on, last_point, epsilon) ||
            !farther(on, point, epsilon)) {
          continue;
        }
        if (!emit(last_point, on)) return false;
        last_param = touches[touch].param;
        last_point = on;
      }
      if (!emit(last_point, point)) return false;
      last_param = param;
      last_point = point;
    }
  }
  return true;
}

// The crossings of the edges that lie within ε of another edge's inside,
// farther than ε from its ends, put among that edge's touches: what cuts
// one edge there cuts every edge that passes that near. (For the second
// try at an arrangement only; nothing is added past a bound of work.)
[[gnu::cold]] [[gnu::noinline]] void add_crossings_as_touches(std::span<const RegionEdge> edges,
                                                              domain::internal::EdgeParams& params, double epsilon) {
  using Touch = domain::internal::EdgeParams::Touch;
  struct Crossing {
    RegionPoint at;
    std::uint32_t edge;
  };
  std::vector<Crossing> crossings;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (const double t : params[i]) {
      crossings.push_back({edges[i].start + t * (edges[i].end - edges[i].start), static_cast<std::uint32_t>(i)});
    }
  }
  if (crossings.empty() || crossings.size() * edges.size() > (std::size_t{1} << 26)) return;
  std::vector<std::vector<Touch>> added(edges.size());
  bool any = false;
  for (const Crossing& c : crossings) {
    for (std::size_t j = 0; j < edges.size(); ++j) {
      if (j == c.edge) continue;
      const RegionEdge& e = edges[j];
      if (c.at.x < std::min(e.start.x, e.end.x) - epsilon || c.at.x > std::max(e.start.x, e.end.x) + epsilon ||
          c.at.y < std::min(e.start.y, e.end.y) - epsilon || c.at.y > std::max(e.start.y, e.end.y) + epsilon) {
        continue;
      }
      const RegionPoint d = e.end - e.start;
      const double t = (c.at - e.start).dot(d) / d.dot(d);
      if (!(t > 0.0 && t < 1.0) || !((e.start + t * d).distance(c.at) <= epsilon)) continue;
      if (!farther(c.at, e.start, epsilon) || !farther(c.at, e.end, epsilon)) continue;
      added[j].push_back({t, c.at});
      any = true;
    }
  }
  if (!any) return;
  std::vector<std::uint32_t> starts(edges.size() + 1, 0);
  std::vector<Touch> touches;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const std::span<const Touch> own = params.touches_of(k);
    added[k].insert(added[k].end(), own.begin(), own.end());
    std::sort(added[k].begin(), added[k].end(), [](const Touch& a, const Touch& b) { return a.param < b.param; });
    touches.insert(touches.end(), added[k].begin(), added[k].end());
    starts[k + 1] = static_cast<std::uint32_t>(touches.size());
  }
  params.touch_starts = std::move(starts);
  params.touches = std::move(touches);
}

// A piece alone on its edge: no other edge comes within `lone_clearance`
// of its midpoint and the piece is longer than `lone_length`, both in units
// of ε. Then no other piece lies within 32ε of the midpoint, so the offset
// of the classification is at least 8ε, and the only edge within that
// offset of the midpoint is the piece's own, crossing the normal through
// it once, at the midpoint: the inside test is the same anywhere along the
// normal between 4ε and the offset on either side, the exact answer there
// (every edge is farther than 2ε, far beyond the test's rounding), and the
// two sides differ by the own edge's region alone. One test at 4ε then
// answers both sides. Nor has a lone piece a duplicate: that would come
// within ε of its midpoint.
constexpr double lone_clearance = 32.0;
constexpr double lone_length = 64.0;
constexpr double lone_offset = 4.0;

// The square of the distance from `p` to the segment: its square root is
// the distance, to the bit, and the smallest square gives the smallest
// distance.
[[gnu::always_inline]] inline double squared_distance_to_segment(RegionPoint p, const RegionEdge& segment) {
  const RegionPoint v = segment.end - segment.start;
  const double length_squared = v.dot(v);
  if (length_squared == 0.0) return (p - segment.start).dot(p - segment.start);
  const double t = std::clamp((p - segment.start).dot(v) / length_squared, 0.0, 1.0);
  const RegionPoint apart = p - (segment.start + t * v);
  return apart.dot(apart);
}

// Which pieces are lone, given each piece's edge and each edge's
// neighbours (the edges that cross it or may come within the clearance).
Flags lone_pieces(const std::vector<RegionEdge>& pieces, std::span<const std::uint32_t> sources,
                  std::span<const RegionEdge> edges, const domain::internal::EdgeParams& params, double epsilon) {
  const double clearance_squared = (lone_clearance * epsilon) * (lone_clearance * epsilon);
  const double length_squared = (lone_length * epsilon) * (lone_length * epsilon);
  Flags lone(pieces.size(), false);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const RegionEdge& piece = pieces[k];
    const RegionPoint along = piece.end - piece.start;
    if (!(along.dot(along) > length_squared)) continue;
    const RegionPoint mid = 0.5 * (piece.start + piece.end);
    bool alone = true;
    for (const std::uint32_t other : params.neighbours_of(sources[k])) {
      // Farther than the clearance from the edge's line is farther from
      // the edge; only the others are measured.
      const RegionEdge& near = edges[other];
      const RegionPoint d = near.end - near.start;
      const double c = d.cross(mid - near.start);
      if (c * c > clearance_squared * d.dot(d)) continue;
      if (!(squared_distance_to_segment(mid, near) > clearance_squared)) {
        alone = false;
        break;
      }
    }
    lone[k] = alone;
  }
  return lone;
}

// The lone pieces among those classified, each one's edge, and the edges
// with their neighbours.
struct Lone {
  const Flags& pieces;
  std::span<const std::uint32_t> sources;
  std::span<const RegionEdge> edges;
  const domain::internal::EdgeParams& params;
  double largest;  // no coordinate is larger
};

// Whether the sign of `o`, cross(d, r) as computed, is the exact one: far
// beyond the product's rounding (a few units of |d| |r|).
[[gnu::always_inline]] inline bool certain(double o, RegionPoint d, RegionPoint r) {
  return o * o > 1e-24 * d.dot(d) * (r.dot(r));
}

// Whether `g` crosses the segment from `a` to `b`, away from the ends of
// both; empty when that cannot be told for certain.
[[gnu::always_inline]] inline std::optional<bool> crosses_between(RegionPoint a, RegionPoint b,
                                                                  const RegionEdge& g) {
  // Apart boxes: no crossing.
  if (std::max(g.start.x, g.end.x) < std::min(a.x, b.x) || std::min(g.start.x, g.end.x) > std::max(a.x, b.x) ||
      std::max(g.start.y, g.end.y) < std::min(a.y, b.y) || std::min(g.start.y, g.end.y) > std::max(a.y, b.y)) {
    return false;
  }
  const RegionPoint dg = g.end - g.start;
  const double at_a = dg.cross(a - g.start);
  const double at_b = dg.cross(b - g.start);
  if (!certain(at_a, dg, a - g.start) || !certain(at_b, dg, b - g.start)) return std::nullopt;
  if ((at_a > 0.0) == (at_b > 0.0)) return false;
  const RegionPoint ds = b - a;
  const double at_start = ds.cross(g.start - a);
  const double at_end = ds.cross(g.end - a);
  if (!certain(at_start, ds, g.start - a) || !certain(at_end, ds, g.end - a)) return std::nullopt;
  return (at_start > 0.0) != (at_end > 0.0);
}

// The inside test's bits at `b` from those at `a`, both beside the same
// edge at the lone offset, on its left: the edges that cross the segment
// between them come within the offset of the edge, so they are among its
// neighbours, and each one flips its region's bit. Empty when a crossing
// cannot be told for certain. A neighbour that crosses the segment and the
// edge does so between the two pieces' midpoints (elsewhere it would pass
// within the offset of a midpoint, which the pieces' clearance forbids), so
// one whose crossing, as found, lies clearly outside them is passed over.
template <typename Sides>
std::optional<std::uint32_t> carried(RegionPoint a, RegionPoint b, std::uint32_t bits, std::uint32_t own,
                                     const Lone& lone, const Sides& sides) {
  const RegionEdge& e = lone.edges[own];
  const RegionPoint de = e.end - e.start;
  const double along_a = (a - e.start).dot(de) / de.dot(de);
  const double along_b = (b - e.start).dot(de) / de.dot(de);
  // The crossing test's rounding of a parameter at an angle of 1e-6 radians
  // or more, with room to spare.
  const double slack =
      1e7 * std::numeric_limits<double>::epsilon() * (2.0 * lone.largest + std::sqrt(de.dot(de))) / std::sqrt(de.dot(de)) +
      1e-12;
  const double low = std::min(along_a, along_b) - slack;
  const double high = std::max(along_a, along_b) + slack;
  if (!(low <= high)) return std::nullopt;
  const std::span<const std::uint32_t> neighbours = lone.params.neighbours_of(own);
  const double* params = lone.params.neighbour_params.data() + lone.params.neighbour_starts[own];
  // The neighbours without a parameter come first, then those by it.
  std::size_t told = 0;
  while (told < neighbours.size() && std::isnan(params[told])) ++told;
  const auto test = [&](std::size_t n) {
    const std::optional<bool> crossed = crosses_between(a, b, lone.edges[neighbours[n]]);
    if (crossed && *crossed) bits ^= sides.bit(neighbours[n]);
    return crossed.has_value();
  };
  for (std::size_t n = 0; n < told; ++n) {
    if (!test(n)) return std::nullopt;
  }
  for (auto n = static_cast<std::size_t>(std::lower_bound(params + told, params + neighbours.size(), low) - params);
       n < neighbours.size() && params[n] <= high; ++n) {
    if (!test(n)) return std::nullopt;
  }
  return bits;
}

// The same across a corner of a ring: `a` beside edge `own` and `b` beside
// edge `next`, which starts where `own` ends, at V; `ue` and `uf` are the
// two edges' directions (unit, give or take their rounding). The way from
// `a` to a point V' within the lone offset of V and on to `b` keeps within
// the offset of `own` on its first leg and of `next` on its second (the
// distance to a segment is convex along a segment), so the edges that
// cross it are the two edges and their neighbours, and each crossing flips
// its region's bit. V' lies on the left of both edges, or, where the corner
// turns back so sharply that their left sides share no direction, straight
// ahead of both. (Any V' that near gives the same bits: they are those of
// the points themselves.) Empty when a crossing cannot be told for certain.
template <typename Sides>
std::optional<std::uint32_t> carried_round(RegionPoint a, RegionPoint b, std::uint32_t bits, std::uint32_t own,
                                           std::uint32_t next, RegionPoint ue, RegionPoint uf, double offset,
                                           const Lone& lone, const Sides& sides) {
  // Between half a unit and two long, so V' lies between a quarter of the
  // offset and the offset from V.
  RegionPoint away{-ue.y - uf.y, ue.x + uf.x};  // the sum of the left normals
  // V' on the left of both edges, more than a sixteenth of the offset from
  // either line: then neither leg crosses the edge it runs beside (`a` and
  // `b` lie on its left at the offset too), far beyond the test's rounding,
  // and that edge is not tested.
  const bool on_left = away.dot(away) > 0.25;
  if (!on_left) away = ue - uf;
  if (!(away.dot(away) > 0.25)) return std::nullopt;
  const RegionPoint corner = lone.edges[own].end + (0.5 * offset) * away;
  // Each leg flips `bits` for every crossing between its ends: from `a` to
  // V' beside `own`, then from V' to `b` beside `next`, in one loop so that
  // its body is compiled once, inline.
  for (int leg = 0; leg < 2; ++leg) {
    const RegionPoint from = leg == 0 ? a : corner;
    const RegionPoint to = leg == 0 ? corner : b;
    const std::uint32_t edge = leg == 0 ? own : next;
    for (const std::uint32_t other : lone.params.neighbours_of(edge)) {
      const std::optional<bool> crossed = crosses_between(from, to, lone.edges[other]);
      if (!crossed) return std::nullopt;
      if (*crossed) bits ^= sides.bit(other);
    }
    if (on_left) continue;
    const std::optional<bool> crossed = crosses_between(from, to, lone.edges[edge]);
    if (!crossed) return std::nullopt;
    if (*crossed) bits ^= sides.bit(edge);
  }
  return bits;
}

// A piece dropped for repeating an earlier kept one, and that one.
struct Repeat {
  std::uint32_t piece;
  std::uint32_t kept;
};

// The pieces that do not repeat an earlier kept one, in either direction,
// by index. `ends` files the pieces' ends. A kept duplicate of a piece has
// an end within ε of the piece's start, so the kept earlier pieces near
// that start are the candidates. Each piece dropped goes in `repeats` with
// the one it repeats.
std::vector<std::uint32_t> without_duplicates(const std::vector<RegionEdge>& pieces,
                                              std::span<const std::uint32_t> sources, const PointGrid& ends,
                                              const Scale& scale, const Flags& lone, std::vector<Repeat>& repeats) {
  const double epsilon = scale.epsilon;
  // Which pieces are kept, marked from the first that is not lone on: every
  // one before it is.
  Flags is_kept;
  std::vector<std::uint32_t> kept;
  kept.reserve(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const RegionEdge& piece = pieces[k];
    if (!lone.empty() && lone[k]) {
      if (!is_kept.empty()) is_kept[k] = true;
      kept.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    if (is_kept.empty()) {
      is_kept.assign(pieces.size(), false);
      std::fill(is_kept.begin(), is_kept.begin() + static_cast<std::ptrdiff_t>(k), true);
    }
    bool repeated = false;
    ends.visit_near(piece.start, sources[k], [&](std::uint32_t end) {
      const std::size_t j = end / 2;
      if (repeated || j >= k || !is_kept[j]) return;
      const RegionEdge& other = pieces[j];
      repeated = (within(other.start, piece.start, epsilon) && within(other.end, piece.end, epsilon)) ||
                 (within(other.start, piece.end, epsilon) && within(other.end, piece.start, epsilon));
      if (repeated) repeats.push_back({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(j)});
    });
    if (repeated) continue;
    is_kept[k] = true;
    kept.push_back(static_cast<std::uint32_t>(k));
  }
  return kept;
}

// ---------------------------------------------------------------------------
// Classification


// Finds the pieces within `reach` of a point without scanning them all.
// A piece is filed in every cell it passes through: row by row, in the
// columns of its x over the row, both widened by the coordinates' rounding,
// so every point of it lies in a cell it is filed in. The cells under a
// window of `reach` and the rounding around a query then hold every piece
// within `reach` of it. Cells are at least twice `reach` wide, so that
// window covers mostly one, and at least half the pieces' mean length (a
// crowded middle costs more than filing pieces in more cells), and wider
// when there would be more than four cells a piece.
class PieceGrid {
 public:
  PieceGrid(const std::vector<RegionEdge>& pieces, const Scale& scale, double reach)
      : cells_(box_of(pieces), std::max(2.0 * reach, 0.5 * mean_length(pieces)),
               4.0 * static_cast<double>(pieces.size()) + 64.0) {
    half_ = reach + scale.rounding;
    const double around = scale.rounding;
    const internal::DenseCells::Box box = box_of(pieces);
    const double cell = cells_.cell_size();
    cells_.reserve(3 * pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const RegionEdge& piece = pieces[k];
      const auto value = static_cast<std::uint32_t>(k);
      const double low_y = std::min(piece.start.y, piece.end.y) - around;
      const double high_y = std::max(piece.start.y, piece.end.y) + around;
      const std::int64_t first_column = cells_.column_of(std::min(piece.start.x, piece.end.x) - around);
      const std::int64_t last_column = cells_.column_of(std::max(piece.start.x, piece.end.x) + around);
      const std::int64_t first_row = cells_.row_of(low_y);
      const std::int64_t last_row = cells_.row_of(high_y);
      const RegionPoint d = piece.end - piece.start;
      const bool by_rows = first_row != last_row && last_column != first_column && d.y != 0.0 &&
                           std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(cell);
      for (std::int64_t row = first_row; row <= last_row; ++row) {
        std::int64_t from = first_column;
        std::int64_t to = last_column;
        if (by_rows) {
          const double y0 = row == first_row ? low_y : box.min_y + static_cast<double>(row) * cell - around;
          const double y1 = row == last_row ? high_y : box.min_y + static_cast<double>(row + 1) * cell + around;
          const internal::XSpan span = internal::x_span_between(piece.start, d, y0, y1);
          from = std::max(from, cells_.column_of(span.low - around));
          to = std::min(to, cells_.column_of(span.high + around));
        }
        for (std::int64_t column = from; column <= to; ++column) cells_.add(column, row, value);
      }
    }
    cells_.finish();
  }

  // Calls `visit(piece)` for every piece filed under the window around
  // `point`, some more than once.
  template <typename Visit>
  void visit_near(RegionPoint point, Visit visit) const {
    cells_.within(point, half_, visit);
  }

 private:
  static internal::DenseCells::Box box_of(const std::vector<RegionEdge>& pieces) {
    internal::DenseCells::Box box;
    for (const RegionEdge& piece : pieces) {
      box.include(piece.start);
      box.include(piece.end);
    }
    return box;
  }
  static double mean_length(const std::vector<RegionEdge>& pieces) {
    double total = 0.0;
    for (const RegionEdge& piece : pieces) total += piece.start.distance(piece.end);
    return pieces.empty() ? 0.0 : total / static_cast<double>(pieces.size());
  }

  internal::DenseCells cells_;
  double half_ = 0.0;
};

// The distance from `mid`, a point beside piece `k`, to the nearest of the
// repeats of other pieces than k (infinite when none is within the grid's
// reach, where there is a grid).
[[gnu::cold]] inline double nearest_repeat(RegionPoint mid, std::size_t k, const std::vector<RegionEdge>& repeated,
                                           std::span<const std::uint32_t> repeated_of,
                                           const std::optional<PieceGrid>& grid) {
  double nearest_squared = std::numeric_limits<double>::infinity();
  const auto measure = [&](std::uint32_t r) {
    if (repeated_of[r] == k) return;
    nearest_squared = base::min_ignoring_nan(nearest_squared, squared_distance_to_segment(mid, repeated[r]));
  };
  if (grid) {
    grid->visit_near(mid, measure);
  } else {
    for (std::size_t r = 0; r < repeated.size(); ++r) measure(static_cast<std::uint32_t>(r));
  }
  return std::sqrt(nearest_squared);
}

// The points a piece's sides are tested at, beside `mid`, its midpoint,
// along `normal`, its left normal.
struct SidePoints {
  RegionPoint left;
  RegionPoint right;
};

// The sides of piece `k` tested beyond its own repeats where they lie
// farther off its midpoint `mid` than half the offset: a repeat is the same
// edge, so a side tested between the two lies in a sliver narrower than ε
// that the piece and its repeats stand for as one edge (where a second
// shape folds back along an edge of the first, the side tested inside the
// fold met the same answer as the other side, and the edge was lost). Such
// a side is tested beyond the farthest repeat on it, as far from it as the
// offset rule gives from that repeat's foot on the normal: half the way to
// the nearest other piece or repeat, which `nearest_to(point)` measures,
// within the offsets' bounds.
template <typename NearestTo>
[[gnu::cold]] [[gnu::noinline]] SidePoints beyond_own_repeats(RegionPoint mid, RegionPoint normal, double offset,
                                                              std::size_t k, const std::vector<RegionEdge>& repeated,
                                                              std::span<const std::uint32_t> repeated_of,
                                                              const std::optional<PieceGrid>& grid,
                                                              double largest_offset, double smallest_offset,
                                                              const NearestTo& nearest_to) {
  double on_left = 0.0;
  double on_right = 0.0;
  const auto measure = [&](std::uint32_t r) {
    if (repeated_of[r] != k) return;
    const RegionEdge& repeat = repeated[r];
    const RegionPoint v = repeat.end - repeat.start;
    const double length_squared = v.dot(v);
    const double t = length_squared == 0.0 ? 0.0 : std::clamp((mid - repeat.start).dot(v) / length_squared, 0.0, 1.0);
    const double across = normal.dot(repeat.start + t * v - mid);
    if (across > 0.0) on_left = base::max_ignoring_nan(on_left, across);
    if (across < 0.0) on_right = base::max_ignoring_nan(on_right, -across);
  };
  if (grid) {
    grid->visit_near(mid, measure);
  } else {
    for (std::size_t r = 0; r < repeated.size(); ++r) measure(static_cast<std::uint32_t>(r));
  }
  const auto beyond = [&](double side, double repeat) {
    if (!(repeat >= 0.5 * offset)) return mid + (side * offset) * normal;
    const RegionPoint foot = mid + (side * repeat) * normal;
    const double further = base::max_ignoring_nan(std::min(largest_offset, 0.5 * nearest_to(foot)), smallest_offset);
    return mid + (side * (repeat + further)) * normal;
  };
  return {beyond(1.0, on_left), beyond(-1.0, on_right)};
}

// Boundary edges and, for each, the end of its piece it starts at: 2k for
// piece k's start, 2k + 1 for its end, where the piece was turned round.
struct Boundary {
  std::vector<RegionEdge> edges;
  std::vector<std::uint32_t> starts;
};

// The pieces that separate inside from outside, each turned so that the
// inside lies on its left. `sides(left, right)` answers the inside test at
// both points, left first; with `lone`, `sides.bits(point)` gives the
// regions' bits at a point, `sides.bit(edge)` an edge's region's, and
// `sides.across(bits, edge)` the test there and on the far side of that
// edge alone; `sides.expect(points)`, where there is one, is told first how
// many points will be asked about (the bits carried from one lone piece to
// the next aside).
// `repeated` are the pieces dropped as repeats, `repeated_of` the kept one
// (by its place in `pieces`) each repeats: an edge all the same, which a
// side tested beside any other piece must not pass.
template <typename Sides>
Boundary boundary(const std::vector<RegionEdge>& pieces, const Scale& scale, const Sides& sides,
                  const Lone* lone, const std::vector<RegionEdge>& repeated,
                  std::span<const std::uint32_t> repeated_of) {
  const double largest_offset = 1e-4 * scale.extent;
  const double smallest_offset = 1e-12 * scale.extent;
  // Only pieces nearer than twice the largest offset can shrink it, and
  // the grid finds every piece that near; it is made for the first piece
  // that is not alone.
  std::optional<PieceGrid> grid;
  // With a few such pieces, each one scans the others instead.
  std::size_t measured = 0;
  for (std::size_t k = 0; k < pieces.size() && measured <= 16; ++k) {
    if (lone == nullptr || !lone->pieces[k]) ++measured;
  }
  const bool scan = scale.scan_all || measured <= 16;

  // A piece whose box lies farther than `reach` from the midpoint along
  // either axis cannot come nearer than the reach, rounding included (the
  // slack covers the rounding of the coordinates and of the distance), so
  // it is passed over without measuring.
  const double reach = 2.0 * largest_offset;
  const double passed_over = reach + 1e-6 * reach + scale.rounding;

  // The repeats in cells of their own when there are many.
  std::optional<PieceGrid> repeats_grid;
  if (!scale.scan_all && repeated.size() > 16) repeats_grid.emplace(repeated, scale, 2.0 * largest_offset);

  Boundary found;
  found.edges.reserve(pieces.size());
  found.starts.reserve(pieces.size());
  struct LastLone {
    std::uint32_t edge;
    RegionPoint at;
    std::uint32_t bits;
    RegionPoint direction;  // the piece's
  };
  std::optional<LastLone> last_lone;
  // Whether the bits beside a lone piece of edge `own` can be carried from
  // the last lone piece, beside edge `last`: along the same edge, or round
  // the corner where the edge before it ends.
  const auto follows = [&](std::uint32_t last, std::uint32_t own) {
    return last == own || (last + 1 == own && lone->edges[last].end == lone->edges[own].start);
  };
  if constexpr (requires { sides.expect(std::size_t{0}); }) {
    // The points the test will be asked about, carrying aside.
    std::size_t asked = 0;
    std::optional<std::uint32_t> last;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (pieces[k].start == pieces[k].end) continue;
      if (lone == nullptr || !lone->pieces[k]) {
        asked += 2;
        continue;
      }
      const std::uint32_t own = lone->sources[k];
      if (!last || !follows(*last, own)) ++asked;
      last = own;
    }
    sides.expect(asked);
  }
  // Every piece's direction first, in a loop of their own: a root and a
  // division each, which overlap there instead of stalling the
  // classification that waits on them.
  std::vector<RegionPoint> directions(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) directions[k] = normalize_or_zero(pieces[k].end - pieces[k].start);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const RegionEdge& piece = pieces[k];
    const RegionPoint along = piece.end - piece.start;
    if (along.x == 0.0 && along.y == 0.0) continue;
    const RegionPoint mid = 0.5 * (piece.start + piece.end);
    const RegionPoint u = directions[k];

    if constexpr (requires { sides.across(std::uint32_t{0}, std::uint32_t{0}); }) {
      if (lone != nullptr && lone->pieces[k]) {
        // The bits beside an earlier lone piece of the same edge are carried
        // along it where they can be; asked for otherwise.
        const std::uint32_t own = lone->sources[k];
        const RegionPoint at = mid + (lone_offset * scale.epsilon) * RegionPoint{-u.y, u.x};
        std::optional<std::uint32_t> bits;
        if (last_lone && last_lone->edge == own) {
          bits = carried(last_lone->at, at, last_lone->bits, own, *lone, sides);
        } else if (last_lone && follows(last_lone->edge, own)) {
          bits = carried_round(last_lone->at, at, last_lone->bits, own - 1, own, last_lone->direction, u,
                               lone_offset * scale.epsilon, *lone, sides);
        }
        if (!bits) bits = sides.bits(at);
        last_lone = LastLone{own, at, *bits, u};
        const auto [left, right] = sides.across(*bits, own);
        if (left == right) continue;
        found.edges.push_back(left ? piece : RegionEdge{piece.end, piece.start});
        found.starts.push_back(2 * static_cast<std::uint32_t>(k) + (left ? 0U : 1U));
        continue;
      }
    }
    if (!scan && !grid) grid.emplace(pieces, scale, 2.0 * largest_offset);

    // The distance from `at` to the nearest piece other than k, or repeat
    // of one, within the reach.
    const auto nearest_to = [&](RegionPoint at) {
      double nearest = reach;
      if (scan) {
        // Every other piece's distance, one by one: the reference, and the
        // cheaper road for a few pieces.
        for (std::size_t other = 0; other < pieces.size(); ++other) {
          if (other == k) continue;
          nearest = base::min_ignoring_nan(nearest, std::sqrt(squared_distance_to_segment(at, pieces[other])));
        }
      } else {
        // The nearest piece close enough to matter, by its squared distance.
        double nearest_squared = std::numeric_limits<double>::infinity();
        grid->visit_near(at, [&](std::uint32_t other) {
          if (other == k) return;
          const RegionEdge& near = pieces[other];
          if (std::min(near.start.x, near.end.x) - at.x > passed_over ||
              at.x - std::max(near.start.x, near.end.x) > passed_over ||
              std::min(near.start.y, near.end.y) - at.y > passed_over ||
              at.y - std::max(near.start.y, near.end.y) > passed_over) {
            return;
          }
          nearest_squared = base::min_ignoring_nan(nearest_squared, squared_distance_to_segment(at, pieces[other]));
        });
        nearest = base::min_ignoring_nan(nearest, std::sqrt(nearest_squared));
      }
      if (!repeated.empty()) [[unlikely]] {
        nearest = base::min_ignoring_nan(nearest, nearest_repeat(at, k, repeated, repeated_of, repeats_grid));
      }
      return nearest;
    };
    const double nearest = nearest_to(mid);
    const double offset =
        base::max_ignoring_nan(std::min(largest_offset, 0.5 * nearest), smallest_offset);
    const RegionPoint normal{-u.y, u.x};
    SidePoints at{mid + offset * normal, mid - offset * normal};
    if (!repeated.empty()) [[unlikely]] {
      at = beyond_own_repeats(mid, normal, offset, k, repeated, repeated_of, repeats_grid, largest_offset,
                              smallest_offset, nearest_to);
    }
    const auto [left, right] = sides(at.left, at.right);
    if (left == right) continue;
    found.edges.push_back(left ? piece : RegionEdge{piece.end, piece.start});
    found.starts.push_back(2 * static_cast<std::uint32_t>(k) + (left ? 0U : 1U));
  }
  return found;
}

// ---------------------------------------------------------------------------
// Rings

// The turn from direction `w0` onto `w` is the angle of the point
// (−dot(w0, w), −cross(w0, w)) by atan2, brought into (0, 2π]: the sharpest
// left turn is largest, a straight continuation π, a reversal 2π.
double in_turn_range(double angle) { return angle <= 0.0 ? angle + 2.0 * std::numbers::pi : angle; }

// Whether the turn of point `p` is larger than that of `q` (both of about
// unit length), when that is certain whatever the rounding of atan2 (a few
// units in its last place): in the same open half-plane the turn of the
// point to the left of the other, by a cross product far from 0, is larger;
// across the x axis the turn above (below π) is smaller than the one below
// (above π), unless both lie within 1e-12 of π. Empty otherwise, and for a
// point on the x axis.
std::optional<bool> surely_larger_turn(RegionPoint p, RegionPoint q) {
  const double pp = p.dot(p);
  const double qq = q.dot(q);
  if (!(pp > 0.5 && pp < 2.0 && qq > 0.5 && qq < 2.0) || p.y == 0.0 || q.y == 0.0) return std::nullopt;
  if ((p.y > 0.0) == (q.y > 0.0)) {
    const double c = q.cross(p);  // positive when p lies to the left of q
    if (!(std::abs(c) > 1e-12)) return std::nullopt;
    return c > 0.0;
  }
  const bool clear = std::abs(p.y) > 1e-12 * std::abs(p.x) || std::abs(q.y) > 1e-12 * std::abs(q.x) ||
                     p.x > 0.0 || q.x > 0.0;
  if (!clear) return std::nullopt;
  return p.y < 0.0;
}

// Of the edges in `near` not yet used (nor `dead`, when given), the one
// that continues edge `current` with the largest turn; none when none is
// left. The turns are measured only when two or more edges continue the
// ring: a lone one is taken whatever its turn. The angle of a turn is that
// of the point (−dot, −cross) of the two directions; most pairs of turns
// are told apart by those points alone, without the angles.
[[gnu::always_inline]] inline std::optional<std::size_t> next_edge(const std::vector<RegionEdge>& edges,
                                                                   std::size_t current,
                                                                   std::span<const std::uint32_t> near,
                                                                   const Flags& used, const Flags* dead) {
  const RegionPoint end = edges[current].end;
  std::optional<RegionPoint> w0;
  const auto turn_point = [&](std::size_t k) {
    if (!w0) w0 = normalize_or_zero(end - edges[current].start);
    const RegionPoint w = normalize_or_zero(edges[k].end - edges[k].start);
    return RegionPoint{-w0->dot(w), -w0->cross(w)};
  };
  std::optional<std::size_t> next;
  std::optional<RegionPoint> next_point;
  std::optional<double> next_turn;
  for (const std::uint32_t k : near) {
    if (used[k] || (dead != nullptr && (*dead)[k])) continue;
    if (!next) {
      next = k;
      continue;
    }
    if (!next_point) next_point = turn_point(*next);
    const RegionPoint point = turn_point(k);
    const std::optional<bool> larger = surely_larger_turn(point, *next_point);
    if (larger) {
      if (!*larger) continue;
      next_turn.reset();
    } else {
      if (!next_turn) next_turn = std::atan2(next_point->y, next_point->x);
      const double angle = std::atan2(point.y, point.x);
      if (!(in_turn_range(angle) > in_turn_range(*next_turn))) continue;
      next_turn = angle;
    }
    next = k;
    next_point = point;
  }
  return next;
}

// `near_starts(edge, point, out)` puts in `out`, ascending, the edges whose
// start is one point with `point`, the end of edge `edge`; `closes(edge,
// first)` tells whether the end of edge `edge` is one point with the start
// of edge `first`; `closed(ring)` is handed each ring of three points or
// more as it closes, in a buffer the next ring reuses. True when a chain
// was left open.
template <typename NearStarts, typename Closes, typename Closed>
[[gnu::always_inline]] inline bool trace(const std::vector<RegionEdge>& edges, NearStarts near_starts, Closes closes,
                                         Closed closed) {
  bool left_open = false;
  Flags used(edges.size(), false);
  std::vector<std::uint32_t> near;
  Ring ring;
  ring.reserve(edges.size());
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    ring.assign(1, edges[first].start);
    std::size_t current = first;
    while (true) {
      const RegionPoint end = edges[current].end;
      if (closes(static_cast<std::uint32_t>(current), static_cast<std::uint32_t>(first))) {
        if (ring.size() > 2) closed(ring);
        break;
      }
      ring.push_back(end);
      near_starts(static_cast<std::uint32_t>(current), end, near);
      const std::optional<std::size_t> next = next_edge(edges, current, near, used, nullptr);
      if (!next) {  // an open chain: no ring
        left_open = true;
        break;
      }
      used[*next] = true;
      current = *next;
    }
  }
  return left_open;
}

// The tracing for points in groups, `start_group[e]` and `end_group[e]`
// those of edge e's ends, `starting_in(group)` the edges that start in a
// group, ascending. A chain that comes back to a group it passed through
// closes the ring from there and goes on; a chain that stops is traced
// again from its first edge without the edge it stopped after, until it
// closes or its first edge is the one that stops (or, to bound the work,
// it has stopped 64 times). True when a chain was left open.
template <typename StartingIn, typename Closed>
[[gnu::cold]] bool trace_groups(const std::vector<RegionEdge>& edges, std::span<const std::uint32_t> start_group,
                                std::span<const std::uint32_t> end_group, StartingIn starting_in, Closed closed) {
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  bool left_open = false;
  Flags used(edges.size(), false);
  Flags dead(edges.size(), false);
  // Where the chain passes each group: the place in `chain` of the edge
  // that starts there.
  std::uint32_t groups = 0;
  for (const std::uint32_t g : start_group) groups = std::max(groups, g + 1);
  for (const std::uint32_t g : end_group) groups = std::max(groups, g + 1);
  std::vector<std::uint32_t> at(groups, none);
  std::vector<std::uint32_t> chain;
  std::vector<std::uint32_t> near;
  Ring ring;
  const auto ring_of = [&](std::size_t from) {
    ring.assign(1, from == 0 ? edges[chain[0]].start : edges[chain[from - 1]].end);
    for (std::size_t k = from; k + 1 < chain.size(); ++k) ring.push_back(edges[chain[k]].end);
    if (ring.size() > 2) closed(ring);
  };
  const auto begin = [&](std::size_t first) {
    for (const std::uint32_t e : chain) {
      used[e] = false;
      at[start_group[e]] = none;
    }
    chain.assign(1, static_cast<std::uint32_t>(first));
    used[first] = true;
    at[start_group[first]] = 0;
  };
  constexpr int most_stops = 64;
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first] || dead[first]) continue;
    chain.clear();
    begin(first);
    int stops = 0;
    while (!chain.empty()) {
      const std::uint32_t current = chain.back();
      const std::uint32_t place = at[end_group[current]];
      if (place != none) {
        // Back where the chain passed: the ring from there is closed.
        ring_of(place);
        for (std::size_t k = place; k < chain.size(); ++k) at[start_group[chain[k]]] = none;
        chain.resize(place);
        continue;
      }
      starting_in(end_group[current], near);
      const std::optional<std::size_t> next = next_edge(edges, current, near, used, &dead);
      if (!next) {
        if (chain.size() > 1 && ++stops < most_stops) {
          // Again from the first edge, without the one that stopped.
          dead[current] = true;
          begin(chain[0]);
          continue;
        }
        dead[current] = true;
        left_open = true;
        for (const std::uint32_t e : chain) at[start_group[e]] = none;
        chain.clear();
        break;
      }
      used[*next] = true;
      at[start_group[*next]] = static_cast<std::uint32_t>(chain.size());
      chain.push_back(static_cast<std::uint32_t>(*next));
    }
  }
  return left_open;
}

// Whether `p` lies within ε of the line through `prev` and `next` (within ε
// of `prev` where the two are the same point).
bool near_line(RegionPoint prev, RegionPoint p, RegionPoint next, double epsilon) {
  const RegionPoint chord = next - prev;
  const double off = std::abs(chord.cross(p - prev));
  // |chord| is at most |x| + |y|, so an offset beyond twice ε that much
  // (and twice ε²) leaves the point farther than ε from the line whatever
  // the rounding of the root and the division, which are then not taken.
  const double bound = std::abs(chord.x) + std::abs(chord.y);
  if (off > 2.0 * epsilon * std::max(bound, epsilon)) return false;
  return off / std::max(chord.length(), epsilon) <= epsilon;
}

// The dropping itself, from `first_near`, the first point near the line
// through its neighbours (the points before it are kept); out of the way of
// the rings that keep every point.
[[gnu::cold]] [[gnu::noinline]] Ring simplified_from(const Ring& ring, std::size_t first_near, double epsilon) {
  const std::size_t n = ring.size();
  const auto before = [n](std::size_t i) { return i == 0 ? n - 1 : i - 1; };
  const auto after = [n](std::size_t i) { return i + 1 == n ? 0 : i + 1; };
  Flags near(n, false);
  std::optional<std::size_t> corner;  // the first point kept whatever else goes
  if (first_near > 0) corner = 0;
  for (std::size_t i = first_near; i < n; ++i) {
    near[i] = near_line(ring[before(i)], ring[i], ring[after(i)], epsilon);
    if (!near[i] && !corner) corner = i;
  }
  if (!corner) return {};
  // From that corner round the ring, each point near its neighbours' line
  // is held to the line from the last point kept.
  Flags dropped(n, false);
  std::vector<std::size_t> run;  // dropped since the last point kept
  std::size_t last = *corner;
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t i = (*corner + step) % n;
    if (near[i]) {
      const RegionPoint from = ring[last];
      const RegionPoint to = ring[after(i)];
      bool goes = near_line(from, ring[i], to, epsilon);
      for (std::size_t k = 0; goes && k < run.size(); ++k) goes = near_line(from, ring[run[k]], to, epsilon);
      if (goes) {
        dropped[i] = true;
        run.push_back(i);
        continue;
      }
    }
    last = i;
    run.clear();
  }
  Ring kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!dropped[i]) kept.push_back(ring[i]);
  }
  return kept;
}

// Drops the points that lie within ε of the line through their neighbours
// as traced, as long as the ring keeps within ε of every point it drops: a
// point goes only when it, and every point dropped since the last one kept,
// lies within ε of the line from that kept point to the point after it.
// Judged on the ring as traced alone, both ends of an edge barely longer
// than ε at a sharp corner went (each lies near the line through its
// neighbours, the other end among them), and the ring cut the corner off
// with all the area beyond it.
Ring simplified(const Ring& ring, double epsilon) {
  const std::size_t n = ring.size();
  // Mostly no point lies near its neighbours' line: the ring stays whole.
  for (std::size_t i = 0; i < n; ++i) {
    if (near_line(ring[i == 0 ? n - 1 : i - 1], ring[i], ring[i + 1 == n ? 0 : i + 1], epsilon)) {
      return simplified_from(ring, i, epsilon);
    }
  }
  return ring;
}

// The points of the pieces' ends (2k piece k's start, 2k + 1 its end) in
// groups: two ends within ε of each other are in one group, and so is a
// passed-over cut with the point it was passed over for, and with the ends
// within ε of it. `of[k]` is the group of point k (its least member); the
// cuts follow the ends.
struct Groups {
  std::vector<std::uint32_t> of;
};

[[gnu::cold]] Groups point_groups(const std::vector<RegionEdge>& pieces, const std::vector<Snapped>& snapped,
                                  double reach) {
  std::vector<RegionPoint> points;
  points.reserve(2 * pieces.size() + 2 * snapped.size());
  for (const RegionEdge& piece : pieces) {
    points.push_back(piece.start);
    points.push_back(piece.end);
  }
  for (const Snapped& s : snapped) {
    points.push_back(s.cut);
    points.push_back(s.kept);
  }
  std::vector<std::uint32_t> parent(points.size());
  for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = static_cast<std::uint32_t>(k);
  const auto find = [&](std::uint32_t k) {
    while (parent[k] != k) {
      parent[k] = parent[parent[k]];
      k = parent[k];
    }
    return k;
  };
  const auto join = [&](std::uint32_t p, std::uint32_t q) {
    const std::uint32_t a = find(p);
    const std::uint32_t b = find(q);
    if (a < b) parent[b] = a;
    if (b < a) parent[a] = b;
  };
  const std::size_t ends = 2 * pieces.size();
  for (std::size_t s = 0; s < snapped.size(); ++s) {
    join(static_cast<std::uint32_t>(ends + 2 * s), static_cast<std::uint32_t>(ends + 2 * s + 1));
  }
  // Swept along x: only points less than ε apart along x can be within ε.
  // (A point with a coordinate that is not finite is within ε of none.)
  std::vector<std::uint32_t> order;
  order.reserve(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (std::isfinite(points[k].x) && std::isfinite(points[k].y)) order.push_back(static_cast<std::uint32_t>(k));
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t p, std::uint32_t q) {
    return points[p].x < points[q].x || (points[p].x == points[q].x && p < q);
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size() && points[order[j]].x - points[order[i]].x <= reach; ++j) {
      if (within(points[order[i]], points[order[j]], reach)) join(order[i], order[j]);
    }
  }
  Groups groups;
  groups.of.resize(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) groups.of[k] = find(static_cast<std::uint32_t>(k));
  return groups;
}

// The rings traced, and whether a chain was left open.
struct Traced {
  Region region;
  bool left_open = false;
};

// The boundary traced with each group of `point_groups` (ends within
// `reach` of one another) as one point: a road of its own, out of line, so
// that the usual one keeps its size.

[[gnu::cold]] [[gnu::noinline]] Traced traced_in_groups(const Boundary& boundary,
                                                        std::span<const std::uint32_t> kept_pieces,
                                                        const std::vector<RegionEdge>& pieces,
                                                        const std::vector<Snapped>& snapped, double epsilon,
                                                        double reach) {
  const Groups groups = point_groups(pieces, snapped, reach);
  const std::size_t count = boundary.edges.size();
  std::vector<std::uint32_t> start_group(count);
  std::vector<std::uint32_t> end_group(count);
  for (std::size_t b = 0; b < count; ++b) {
    const std::uint32_t start = boundary.starts[b];
    const std::uint32_t end = 2 * kept_pieces[start / 2] + start % 2;
    start_group[b] = groups.of[end];
    end_group[b] = groups.of[end ^ 1U];
  }
  // The boundary edges by the group they start at, ascending within it.
  std::vector<std::uint32_t> by_start(count);
  for (std::size_t b = 0; b < count; ++b) by_start[b] = static_cast<std::uint32_t>(b);
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&](std::uint32_t p, std::uint32_t q) { return start_group[p] < start_group[q]; });
  const auto starting_in = [&](std::uint32_t group, std::vector<std::uint32_t>& out) {
    out.clear();
    auto at = std::lower_bound(by_start.begin(), by_start.end(), group,
                               [&](std::uint32_t b, std::uint32_t g) { return start_group[b] < g; });
    for (; at != by_start.end() && start_group[*at] == group; ++at) out.push_back(*at);
  };
  Traced traced;
  traced.left_open = trace_groups(boundary.edges, start_group, end_group, starting_in, [&](const Ring& ring) {
    Ring kept = simplified(ring, epsilon);
    if (kept.size() >= 3) traced.region.rings.push_back(std::move(kept));
  });
  return traced;
}

// With `scan_all` every lookup scans everything (the reference road); with
// `points_in_cells` the pieces' ends are found through cells even where the
// edges' neighbours would cost less (the road tests hold that one to), a
// road of its own, so that the others are compiled without it.
// With `touches_within_epsilon` every end within ε of an edge cuts it, at
// the point of the edge nearest the end (see `split`); `left_open`, when
// given, tells whether a chain was left open even so.
template <typename Sides, bool points_in_cells = false>
base::Result<Region, RegionError> arrange(std::span<const RegionEdge> edges, const Sides& sides,
                                          bool scan_all, bool touches_within_epsilon = false,
                                          bool* left_open = nullptr) {
  Scale scale = scale_of(edges);
  scale.scan_all = scan_all;

  // The edges themselves unless some are too short to keep.
  std::vector<RegionEdge> long_edges;
  std::span<const RegionEdge> kept_edges = edges;
  if (std::any_of(edges.begin(), edges.end(),
                  [&](const RegionEdge& edge) { return within(edge.start, edge.end, scale.epsilon); })) {
    for (const RegionEdge& edge : edges) {
      if (within(edge.start, edge.end, scale.epsilon)) continue;
      long_edges.push_back(edge);
    }
    kept_edges = long_edges;
  }
  if (kept_edges.size() > static_cast<std::size_t>(RegionError::edge_limit)) {
    return std::unexpected(RegionError::Kind::TooManyEdges);
  }

  // Lone pieces are told by the edges they come from, so every edge must
  // be one (none dropped), and the coordinates' rounding far below ε.
  constexpr bool answers_across = requires(const Sides& s) { s.across(std::uint32_t{0}, std::uint32_t{0}); };
  const bool may_be_lone = answers_across && !scan_all && kept_edges.data() == edges.data() &&
                           scale.rounding <= 1e-3 * scale.epsilon;
  domain::internal::EdgeParams params =
      scan_all ? domain::internal::edge_crossings_all_pairs(kept_edges, scale.epsilon, touches_within_epsilon)
               : domain::internal::edge_crossings(
                     kept_edges, scale.epsilon, may_be_lone ? lone_clearance * scale.epsilon : 0.0,
                     domain::internal::few_edges,
                     kept_edges.data() == edges.data() ? std::optional(scale.largest_finite) : std::nullopt,
                     touches_within_epsilon);
  if (touches_within_epsilon) add_crossings_as_touches(kept_edges, params, scale.epsilon);
  std::vector<RegionEdge> pieces;
  std::vector<std::uint32_t> sources;
  std::vector<Snapped> snapped;
  if (!split(kept_edges, params, scale.epsilon, pieces, sources, snapped, touches_within_epsilon)) {
    return std::unexpected(RegionError::Kind::TooManyPieces);
  }
  // One lookup of the pieces' ends serves the duplicates and the tracing:
  // a boundary edge starts at an end of its piece.
  const bool has_neighbours = params.neighbour_starts.size() == kept_edges.size() + 1;
  const PointGrid ends = [&] {
    if (may_be_lone && has_neighbours && !points_in_cells) {
      std::vector<std::uint32_t> piece_starts = PointGrid::pieces_of_edges(sources, kept_edges.size());
      if (PointGrid::by_edges_pays(piece_starts, params)) return PointGrid(std::move(piece_starts), params);
    }
    return PointGrid(pieces, scale);
  }();
  const Flags lone =
      may_be_lone && has_neighbours ? lone_pieces(pieces, sources, kept_edges, params, scale.epsilon)
                                    : Flags{};
  std::vector<Repeat> repeats;
  const std::vector<std::uint32_t> kept_pieces = without_duplicates(pieces, sources, ends, scale, lone, repeats);
  // The pieces themselves when none repeats another (mostly), else the
  // kept ones copied out.
  const bool all_kept = kept_pieces.size() == pieces.size();
  std::vector<RegionEdge> unique_pieces;
  std::vector<std::uint32_t> unique_sources;
  Flags unique_lone;
  std::vector<RegionEdge> repeated;
  std::vector<std::uint32_t> repeated_of;
  if (!all_kept) {
    // Each repeat's kept piece by its place among the kept ones (ascending).
    repeated.reserve(repeats.size());
    repeated_of.reserve(repeats.size());
    for (const Repeat& r : repeats) {
      repeated.push_back(pieces[r.piece]);
      repeated_of.push_back(static_cast<std::uint32_t>(
          std::lower_bound(kept_pieces.begin(), kept_pieces.end(), r.kept) - kept_pieces.begin()));
    }
    unique_pieces.reserve(kept_pieces.size());
    unique_sources.reserve(kept_pieces.size());
    unique_lone.reserve(kept_pieces.size());
    for (const std::uint32_t k : kept_pieces) {
      unique_pieces.push_back(pieces[k]);
      unique_sources.push_back(sources[k]);
      unique_lone.push_back(!lone.empty() && lone[k]);
    }
  }
  const double largest = std::max(std::abs(scale.origin.x), std::abs(scale.origin.y)) + scale.extent;
  const Lone lone_ones{all_kept ? lone : unique_lone, all_kept ? sources : unique_sources, kept_edges, params,
                       largest};
  const Boundary edges_of_rings =
      boundary(all_kept ? pieces : unique_pieces, scale, sides, lone.empty() ? nullptr : &lone_ones, repeated,
               repeated_of);

  // The end of each piece (2k + 0 its start, 2k + 1 its end) a boundary
  // edge starts at; boundary edges follow the pieces' order, so ascending
  // ends give ascending edges.
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> edge_at_end(2 * pieces.size(), none);
  for (std::size_t b = 0; b < edges_of_rings.edges.size(); ++b) {
    const std::uint32_t start = edges_of_rings.starts[b];
    edge_at_end[2 * kept_pieces[start / 2] + start % 2] = static_cast<std::uint32_t>(b);
  }
  // Only the ends within ε are put out, ascending, mostly one.
  const auto near_starts = [&](std::uint32_t edge, RegionPoint point, std::vector<std::uint32_t>& out) {
    out.clear();
    // (The piece's edge matters only to the neighbours' road.)
    const std::uint32_t source = ends.by_edges() ? sources[kept_pieces[edges_of_rings.starts[edge] / 2]] : 0;
    ends.visit_near(point, source, [&](std::uint32_t end) {
      if (edge_at_end[end] == none) return;
      const RegionEdge& piece = pieces[end / 2];
      if (!within(end % 2 == 0 ? piece.start : piece.end, point, scale.epsilon)) return;
      out.push_back(edge_at_end[end]);
    });
    if (out.size() > 1) std::sort(out.begin(), out.end());
  };

  Region region;
  const auto keep = [&](const Ring& ring) {
    Ring kept = simplified(ring, scale.epsilon);
    if (kept.size() >= 3) region.rings.push_back(std::move(kept));
  };
  const auto closes = [&](std::uint32_t edge, std::uint32_t first) {
    return within(edges_of_rings.edges[edge].end, edges_of_rings.edges[first].start, scale.epsilon);
  };
  if (trace(edges_of_rings.edges, near_starts, closes, keep)) {
    // A chain was left open: ends within ε of each other meet, but a point
    // within ε of two others that lie farther apart meets only those, and
    // where a few lie that near each other the boundary can pass from one
    // to another only through a third. Traced again with every such group
    // of points, cuts passed over among them, as one point.
    //
    // Where pieces a little longer than ε meet at a corner (a corner of one
    // shape a few f32 steps past another's edge), the crossings there lie
    // within a few ε of one another but not within ε, and the pieces
    // between them, classified beside a sliver narrower than ε, may be
    // boundary or not whichever side the test lands: the groups are then
    // taken wider, up to 16ε, until every chain closes. (A ring so joined
    // moves by no more than that, far below any f32 step of the shapes.)
    Traced traced = traced_in_groups(edges_of_rings, kept_pieces, pieces, snapped, scale.epsilon, scale.epsilon);
    for (double reach = 2.0 * scale.epsilon; traced.left_open && reach <= 16.0 * scale.epsilon; reach *= 2.0) {
      Traced wider = traced_in_groups(edges_of_rings, kept_pieces, pieces, snapped, scale.epsilon, reach);
      if (!wider.left_open) traced = std::move(wider);
    }
    if (left_open != nullptr) *left_open = traced.left_open;
    region = std::move(traced.region);
  }
  if (region.rings.empty()) return std::unexpected(RegionError::Kind::EmptyRegion);
  return region;
}

// The arrangement, and where a chain of its boundary is left open even so
// (see `arrange`), a second one with every end and crossing within ε of
// an edge's inside cutting it, on its own line: an end or crossing that
// near but off the line by more than the touches' reach left the edge
// whole, so one piece of it lay on both sides of the point and was
// classified once for both. The second is taken when it closes every
// chain, or when the first found no ring.
template <typename Sides, bool points_in_cells = false>
[[gnu::cold]] [[gnu::noinline]] base::Result<Region, RegionError> arranged_again(
    std::span<const RegionEdge> edges, const Sides& sides, bool scan_all, base::Result<Region, RegionError> first) {
  bool again_open = false;
  base::Result<Region, RegionError> again = arrange<Sides, points_in_cells>(edges, sides, scan_all, true, &again_open);
  if (again && (!again_open || !first)) return again;
  return first;
}

template <typename Sides, bool points_in_cells = false>
base::Result<Region, RegionError> arrange_closing(std::span<const RegionEdge> edges, const Sides& sides,
                                                  bool scan_all) {
  bool left_open = false;
  base::Result<Region, RegionError> first = arrange<Sides, points_in_cells>(edges, sides, scan_all, false, &left_open);
  if (!left_open) [[likely]] return first;
  return arranged_again<Sides, points_in_cells>(edges, sides, scan_all, std::move(first));
}

// Both sides through the caller's test, the left one first.
struct SidesOf {
  const InsideTest& inside;
  std::pair<bool, bool> operator()(RegionPoint left, RegionPoint right) const {
    const bool at_left = inside(left);
    return {at_left, inside(right)};
  }
};

}  // namespace

base::Result<Region, RegionError> arrangement(std::span<const RegionEdge> edges, const InsideTest& inside) {
  return arrange_closing(edges, SidesOf{inside}, false);
}

}  // namespace florn::domain::region

namespace florn::domain::internal {

base::Result<Region, RegionError> arrangement_scanning_all(std::span<const RegionEdge> edges,
                                                           const region::InsideTest& inside) {
  return region::arrange_closing(edges, region::SidesOf{inside}, true);
}

namespace {

// Until the points asked about pass this many, scanning every edge for
// each costs less than filing them.
constexpr std::size_t scan_budget = 64;

// Both sides of a piece from the operands' index, and the bits carried
// between lone pieces.
struct OperandSides {
  EvenOddIndex& operands;
  PathOp op;
  mutable std::size_t scanned = 0;
  // Files the edges when more points will be asked about than scanning
  // pays for.
  void expect(std::size_t points) const {
    if (points > scan_budget) operands.file();
  }
  void ask(std::size_t points) const {
    if (operands.filed()) return;
    scanned += points;
    if (scanned > scan_budget) operands.file();
  }
  std::pair<bool, bool> operator()(RegionPoint left, RegionPoint right) const {
    ask(2);
    const EvenOddIndex::Pair in = operands.parities(left, right);
    return {apply(op, (in.p & 1U) != 0, (in.p & 2U) != 0), apply(op, (in.q & 1U) != 0, (in.q & 2U) != 0)};
  }
  // Each region's bit at `point`, and the bit of edge `edge`'s region.
  std::uint32_t bits(RegionPoint point) const {
    ask(1);
    return operands.parities(point);
  }
  std::uint32_t bit(std::uint32_t edge) const { return operands.region_bit(edge); }
  // The test where the regions' bits are `in`, and across edge `edge`
  // from there: only its region differs.
  std::pair<bool, bool> across(std::uint32_t in, std::uint32_t edge) const {
    const std::uint32_t beyond = in ^ operands.region_bit(edge);
    return {apply(op, (in & 1U) != 0, (in & 2U) != 0), apply(op, (beyond & 1U) != 0, (beyond & 2U) != 0)};
  }
};

}  // namespace

base::Result<Region, RegionError> operand_arrangement(std::span<const RegionEdge> edges, EvenOddIndex& operands,
                                                      PathOp op) {
  return region::arrange_closing(edges, OperandSides{operands, op}, false);
}

base::Result<Region, RegionError> operand_arrangement_in_cells(std::span<const RegionEdge> edges,
                                                               EvenOddIndex& operands, PathOp op) {
  return region::arrange_closing<OperandSides, true>(edges, OperandSides{operands, op}, false);
}

}  // namespace florn::domain::internal
