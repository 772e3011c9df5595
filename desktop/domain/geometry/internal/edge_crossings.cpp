#include "domain/geometry/internal/edge_crossings.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace florn::domain::internal {

namespace {

// cross(p, q) with the rounding of one operation, give or take one unit:
// each product's rounding error is taken back by a fused multiply-add
// (Kahan's difference of products).
double cross_exactly(RegionPoint p, RegionPoint q) {
  const double yx = p.y * q.x;
  const double yx_error = std::fma(-p.y, q.x, yx);
  return std::fma(p.x, q.y, -yx) + yx_error;
}

// Whether the cross product `c` of directions `da` and `db`, as plainly
// computed, may be off by more than a millionth of itself: when the two
// lie within about a thousandth of a radian of parallel, the products'
// rounding (a unit of |da| |db|) no longer vanishes beside their
// difference, and grows to whole multiples of it as they near parallel.
[[gnu::always_inline]] inline bool nearly_parallel(double c, RegionPoint da, RegionPoint db) {
  return c * c <= 1e-6 * da.dot(da) * db.dot(db);
}

// The crossing test itself: true, with the parameters along `a` and `b`,
// when the edges cross. Every road below runs exactly this arithmetic, with
// the lower-numbered edge as `a`, so a pair they all test gets the same
// answer to the bit. Edges nearly parallel take their cross products
// without the products' rounding: plainly taken, it moved the crossing of
// two edges that meet at an angle of 1e-8 by a thousandth of their length
// along them, far past the snapping distance (two edges ending at one point
// were cut a few snapping distances before it, into a piece that
// simplification then folded away with the corner).
bool cross_nearly_parallel(const RegionEdge& a, const RegionEdge& b, double parallel, double& t, double& u);

bool cross_edges(const RegionEdge& a, const RegionEdge& b, double parallel, double& t, double& u) {
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  const double c = da.cross(db);
  if (!(std::abs(c) > parallel)) {
    if (nearly_parallel(c, da, db)) [[unlikely]] return cross_nearly_parallel(a, b, parallel, t, u);
    return false;
  }
  const RegionPoint r = b.start - a.start;
  t = r.cross(db) / c;
  u = r.cross(da) / c;
  // Most pairs tested meet far beyond an end of either edge: the rounding
  // cannot bring such a crossing onto both edges unless the two are
  // parallel to within the rounding itself, so they are not looked at
  // again however nearly parallel they are.
  if (!(t >= -0.5 && t <= 1.5 && u >= -0.5 && u <= 1.5)) return false;
  if (nearly_parallel(c, da, db)) [[unlikely]] return cross_nearly_parallel(a, b, parallel, t, u);
  return !(t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0 || std::isnan(t) || std::isnan(u));
}

// `cross_edges` for edges nearly parallel, out of its way.
[[gnu::noinline]] bool cross_nearly_parallel(const RegionEdge& a, const RegionEdge& b, double parallel, double& t,
                                             double& u) {
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  const double c = cross_exactly(da, db);
  if (!(std::abs(c) > parallel)) return false;
  const RegionPoint r = b.start - a.start;
  t = cross_exactly(r, db) / c;
  u = cross_exactly(r, da) / c;
  return !(t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0 || std::isnan(t) || std::isnan(u));
}

// Whether two points are the very same, to the bit (as two ends of one
// ring point are): 0 and −0 differ.
bool same_bits(RegionPoint p, RegionPoint q) {
  return std::bit_cast<std::uint64_t>(p.x) == std::bit_cast<std::uint64_t>(q.x) &&
         std::bit_cast<std::uint64_t>(p.y) == std::bit_cast<std::uint64_t>(q.y);
}

// `cross_edges` for `a` and `b` when `b` starts at the very point `a` ends
// at (neighbours along a ring), without the division: then b.start − a.start
// is `a`'s own direction, so the test's t is c / c, exactly 1, and its u is
// cross(da, da) / c, a zero signed as c is, wherever c is finite and not 0
// and cross(da, da) is 0 (its products finite). True with `c` when the
// test is sure to find that crossing and nothing else; false when the test
// itself must tell.
[[gnu::always_inline]] inline bool meet_at_shared_end(const RegionEdge& a, const RegionEdge& b, double parallel,
                                                      double& c) {
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  c = da.cross(db);
  if (nearly_parallel(c, da, db)) [[unlikely]] c = cross_exactly(da, db);
  return std::abs(c) > parallel && std::abs(c) < std::numeric_limits<double>::infinity() && da.cross(da) == 0.0;
}

// Whether a crossing's parameter lies between the edge's ends. One at an
// end (neighbours along a ring meet at 0 and 1) cuts nothing: the edge is
// split at its ends anyway, so it is not kept.
bool inside_edge(double param) { return param > 0.0 && param < 1.0; }

// The largest coordinate of the edges with finite ends.
double largest_coordinate(std::span<const RegionEdge> edges) {
  double largest = 0.0;
  for (const RegionEdge& edge : edges) {
    if (!has_finite_ends(edge)) continue;
    largest = std::max(largest, largest_coordinate_of(edge));
  }
  return largest;
}

// How near an edge another edge's end must lie to cut it: within twice
// the classification's smallest offset (a thousandth of ε), below which
// the two could not be told apart beside a piece, and the coordinates'
// rounding. Ends farther off are left to the crossings, as the edges they
// come from lie apart enough to be classified each on its own. Within ε
// instead when asked: the arrangement's second try where that was not so.
double touch_reach(double largest, double epsilon, bool within_epsilon) {
  return (within_epsilon ? epsilon : 2e-3 * epsilon) + 64.0 * std::numeric_limits<double>::epsilon() * largest;
}

// Where along `e` (0..1) the point `p` lies, when it lies within `reach`
// of the edge and farther than `epsilon` from both its ends.
[[gnu::always_inline]] inline bool touches(const RegionEdge& e, RegionPoint p, double epsilon, double reach,
                                           double& param) {
  const RegionPoint d = e.end - e.start;
  const RegionPoint r = p - e.start;
  const double length_squared = d.dot(d);
  const double along = r.dot(d);
  // Most ends lie beyond the edge's ends or far from its line: told apart
  // without dividing (with room for the rounding of both products).
  if (!(along > 0.0 && along < length_squared)) return false;
  const double off = d.cross(r);
  if (off * off > 4.0 * reach * reach * length_squared) return false;
  const double t = along / length_squared;
  if (!(t > 0.0 && t < 1.0)) return false;
  if (!((e.start + t * d).distance(p) <= reach)) return false;
  if (!(p.distance(e.start) > epsilon) || !(p.distance(e.end) > epsilon)) return false;
  param = t;
  return true;
}

// An end of one edge found on another: the edge it touches, and where.
struct Touching {
  std::uint32_t edge;
  EdgeParams::Touch touch;
};

// The ends of `j` on `i` and of `i` on `j`.
[[gnu::always_inline]] inline void touch_pair(std::span<const RegionEdge> edges, std::uint32_t i, std::uint32_t j,
                                              double epsilon, double reach, std::vector<Touching>& out) {
  const RegionEdge& a = edges[i];
  const RegionEdge& b = edges[j];
  // Boxes apart by more than the reach: no end of one comes that near the
  // other.
  if (std::max(a.start.x, a.end.x) + reach < std::min(b.start.x, b.end.x) ||
      std::max(b.start.x, b.end.x) + reach < std::min(a.start.x, a.end.x) ||
      std::max(a.start.y, a.end.y) + reach < std::min(b.start.y, b.end.y) ||
      std::max(b.start.y, b.end.y) + reach < std::min(a.start.y, a.end.y)) {
    return;
  }
  // An end that is one of the other edge's own (neighbours along a ring)
  // lies at 0 or at the squared length along it, so `touches` turns it
  // away at its first test.
  double t = 0.0;
  if (touches(a, b.start, epsilon, reach, t)) out.push_back({i, {t, b.start}});
  if (touches(a, b.end, epsilon, reach, t)) out.push_back({i, {t, b.end}});
  if (touches(b, a.start, epsilon, reach, t)) out.push_back({j, {t, a.start}});
  if (touches(b, a.end, epsilon, reach, t)) out.push_back({j, {t, a.end}});
}

// Files the touches by edge, each edge's in the order of their parameters
// (then of their points), whatever order they were found in. Without any,
// the starts stop at the first edge's.
void file_touches(std::vector<Touching>& found, std::size_t count, EdgeParams& params) {
  if (found.empty()) {
    params.touch_starts.assign(1, 0);
    params.touches.clear();
    return;
  }
  std::sort(found.begin(), found.end(), [](const Touching& a, const Touching& b) {
    if (a.edge != b.edge) return a.edge < b.edge;
    if (a.touch.param != b.touch.param) return a.touch.param < b.touch.param;
    if (a.touch.point.x != b.touch.point.x) return a.touch.point.x < b.touch.point.x;
    return a.touch.point.y < b.touch.point.y;
  });
  params.touch_starts.assign(count + 1, 0);
  params.touches.clear();
  params.touches.reserve(found.size());
  for (const Touching& f : found) {
    ++params.touch_starts[f.edge + 1];
    params.touches.push_back(f.touch);
  }
  for (std::size_t k = 1; k < params.touch_starts.size(); ++k) params.touch_starts[k] += params.touch_starts[k - 1];
}

// The square of the distance from `p` to the segment.
double squared_distance(RegionPoint p, const RegionEdge& segment) {
  const RegionPoint v = segment.end - segment.start;
  const double length_squared = v.dot(v);
  if (!(length_squared > 0.0)) return (p - segment.start).dot(p - segment.start);
  const double t = std::clamp((p - segment.start).dot(v) / length_squared, 0.0, 1.0);
  const RegionPoint apart = p - (segment.start + t * v);
  return apart.dot(apart);
}

// Whether an end of either edge lies within √`squared` of the other edge
// (or the distance cannot be told). An end farther than that from the
// other edge's line is farther from the edge, which most ends are: their
// distances to the segment are measured only when they are not.
bool ends_within(const RegionEdge& a, const RegionEdge& b, double squared) {
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  const double far_from_a = squared * da.dot(da);
  const double far_from_b = squared * db.dot(db);
  const auto off_line = [](RegionPoint p, const RegionEdge& e, RegionPoint d, double far) {
    const double c = d.cross(p - e.start);
    return c * c > far;
  };
  if (off_line(a.start, b, db, far_from_b) && off_line(a.end, b, db, far_from_b) &&
      off_line(b.start, a, da, far_from_a) && off_line(b.end, a, da, far_from_a)) {
    return false;
  }
  return !(squared_distance(a.start, b) > squared) || !(squared_distance(a.end, b) > squared) ||
         !(squared_distance(b.start, a) > squared) || !(squared_distance(b.end, a) > squared);
}


// Whether one edge lies wholly on one side of the other's line and farther
// from it than √`apart_squared`, by both its ends' cross products with the
// other's direction (their rounding, a few units of the largest coordinate
// times the direction's length, is far below the distance asked). Then
// the two neither cross nor touch, nor does any point of one come within
// that distance of the other.
[[gnu::always_inline]] inline bool one_side_apart(const RegionEdge& a, const RegionEdge& b, double apart_squared) {
  const auto beside = [apart_squared](const RegionEdge& e, const RegionEdge& f) {
    const RegionPoint d = e.end - e.start;
    const double at_start = d.cross(f.start - e.start);
    const double at_end = d.cross(f.end - e.start);
    const double far = apart_squared * d.dot(d);
    return (at_start > 0.0) == (at_end > 0.0) && at_start * at_start > far && at_end * at_end > far;
  };
  return beside(a, b) || beside(b, a);
}

// An edge's box, widened.
struct Box {
  double x0;
  double y0;
  double x1;
  double y1;
};

bool overlap(const Box& p, const Box& q) { return !(p.x0 > q.x1 || q.x0 > p.x1 || p.y0 > q.y1 || q.y0 > p.y1); }

// One axis of the grid: cells of 1 / `per_cell` from `origin`, `count` of
// them; coordinates past either side fall in the end cells. Monotone in the
// coordinate, so the cell of the larger of two coordinates is the larger of
// their cells.
struct Axis {
  double origin = 0.0;
  double per_cell = 1.0;  // cells a unit
  std::int32_t count = 1;

  std::int32_t cell(double coordinate) const {
    const double index = (coordinate - origin) * per_cell;
    if (!(index > 0.0)) return 0;
    if (index >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<std::int32_t>(index);
  }
};

// Calls `pair(k, m)` once for every two boxes that overlap (k, m in any
// order) and whose edges pass within `margin` of each other, and may call it
// for other overlapping pairs. A uniform grid: each edge is filed in the
// cells its segment, widened by the margin, passes through (row by row,
// the columns of its x over the row widened by the margin), so a long
// slanted edge is filed along its length and not over its whole box; two
// edges that come within the margin of each other share the cell holding
// the place where they do. Each pair is taken once, from its lower edge,
// over that edge's cells. False, having reported nothing, when edges would
// be filed too often.
template <typename Pair>
bool grid_pairs(std::vector<Box>& boxes, std::span<const RegionEdge> segments, double margin, Pair pair) {
  const std::size_t n = boxes.size();
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  double lengths = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const Box& b = boxes[k];
    min_x = std::min(min_x, b.x0);
    min_y = std::min(min_y, b.y0);
    max_x = std::max(max_x, b.x1);
    max_y = std::max(max_y, b.y1);
    lengths += std::max(b.x1 - b.x0, b.y1 - b.y0);
  }
  // Cells about a quarter as wide as an edge is long, and no more cells than
  // four an edge.
  const double spread_x = max_x - min_x;
  const double spread_y = max_y - min_y;
  double size = 0.25 * lengths / static_cast<double>(n);
  size = std::max(size, std::max(spread_x, spread_y) / 4096.0);
  if (!(size > 0.0) || !std::isfinite(size)) size = 1.0;
  Axis across_x{min_x, 1.0 / size, 1};
  Axis across_y{min_y, 1.0 / size, 1};
  const auto fit = [&] {
    across_x.per_cell = across_y.per_cell = 1.0 / size;
    across_x.count = static_cast<std::int32_t>(std::min(std::ceil(spread_x / size), 4096.0)) + 1;
    across_y.count = static_cast<std::int32_t>(std::min(std::ceil(spread_y / size), 4096.0)) + 1;
  };
  fit();
  while (static_cast<double>(across_x.count) * static_cast<double>(across_y.count) > 4.0 * static_cast<double>(n) + 64.0) {
    size *= 1.5;
    fit();
  }
  const auto cell_of = [&](std::int32_t column, std::int32_t row) {
    return static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(across_x.count) + static_cast<std::uint32_t>(column);
  };

  // (cell, edge), edge by edge.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> filed;
  filed.reserve(4 * n);
  const std::uint64_t most = 16 * static_cast<std::uint64_t>(n) + 1024;
  for (std::size_t k = 0; k < n; ++k) {
    const Box& b = boxes[k];
    const RegionEdge& e = segments[k];
    const RegionPoint d = e.end - e.start;
    const std::int32_t first_row = across_y.cell(b.y0);
    const std::int32_t last_row = across_y.cell(b.y1);
    const std::int32_t first_column = across_x.cell(b.x0);
    const std::int32_t last_column = across_x.cell(b.x1);
    for (std::int32_t row = first_row; row <= last_row; ++row) {
      std::int32_t from = first_column;
      std::int32_t to = last_column;
      if (first_row != last_row && d.y != 0.0) {
        // The edge's x over the row's y, widened by the margin on both
        // axes; the end rows reach past the box.
        const double y0 = row == first_row ? b.y0 : min_y + static_cast<double>(row) * size - margin;
        const double y1 = row == last_row ? b.y1 : min_y + static_cast<double>(row + 1) * size + margin;
        const XSpan span = x_span_between(e.start, d, y0, y1);
        from = std::max(from, across_x.cell(span.low - margin));
        to = std::min(to, across_x.cell(span.high + margin));
      }
      for (std::int32_t column = from; column <= to; ++column) {
        filed.emplace_back(cell_of(column, row), static_cast<std::uint32_t>(k));
      }
    }
    if (filed.size() > most) return false;
  }

  std::vector<std::uint32_t> starts(static_cast<std::size_t>(across_x.count) * static_cast<std::size_t>(across_y.count) + 1, 0);
  for (const auto& [cell, k] : filed) ++starts[cell + 1];
  for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
  // Each cell's edges ascending (they are filed in order), and where each
  // filing landed.
  std::vector<std::uint32_t> entries(filed.size());
  std::vector<std::uint32_t> landed(filed.size());
  {
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t f = 0; f < filed.size(); ++f) {
      const std::uint32_t at = fill[filed[f].first]++;
      entries[at] = filed[f].second;
      landed[f] = at;
    }
  }
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> seen(n, none);  // the lower edge that last met it
  for (std::size_t f = 0; f < filed.size(); ++f) {
    const std::uint32_t k = filed[f].second;
    const Box& p = boxes[k];
    const std::uint32_t end = starts[filed[f].first + 1];
    for (std::uint32_t e = landed[f] + 1; e < end; ++e) {
      const std::uint32_t m = entries[e];
      if (seen[m] == k) continue;
      seen[m] = k;
      if (overlap(p, boxes[m])) pair(k, m);
    }
  }
  return true;
}

// Puts `boxes`, each beside its index, in `order` by `before` (by lower x,
// then index): a few boxes are dealt into as many buckets along x, in index
// order, which leaves only the boxes sharing a bucket to sort among
// themselves. False, having put nothing, when there are too many boxes for
// the buckets or too many fall in one.
template <typename Swept, typename Before>
bool bucketed(const std::vector<Box>& boxes, Swept* order, const Before& before) {
  constexpr std::size_t most_boxes = 512;
  constexpr std::uint32_t most_in_one = 16;
  const std::size_t n = boxes.size();
  if (n > most_boxes) return false;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const Box& b : boxes) {
    low = std::min(low, b.x0);
    high = std::max(high, b.x0);
  }
  // Each box's bucket by its lower x, monotone in it: the larger of two
  // lies in the same bucket or a later one.
  const double per_bucket = high > low ? static_cast<double>(n) / (high - low) : 0.0;
  if (!std::isfinite(per_bucket)) return false;
  std::array<std::uint16_t, most_boxes> bucket;
  std::array<std::uint32_t, most_boxes + 1> starts{};
  for (std::size_t k = 0; k < n; ++k) {
    const double at = (boxes[k].x0 - low) * per_bucket;
    bucket[k] = at < static_cast<double>(n) ? static_cast<std::uint16_t>(at) : static_cast<std::uint16_t>(n - 1);
    ++starts[bucket[k] + 1];
  }
  for (std::size_t k = 1; k <= n; ++k) {
    if (starts[k] > most_in_one) return false;
    starts[k] += starts[k - 1];
  }
  for (std::size_t k = 0; k < n; ++k) order[starts[bucket[k]]++] = {boxes[k], static_cast<std::uint32_t>(k)};
  // Only boxes of one bucket are out of order, a few at most.
  for (std::size_t k = 1; k < n; ++k) {
    if (!before(order[k], order[k - 1])) continue;
    const Swept moved = order[k];
    std::size_t m = k;
    for (; m > 0 && before(moved, order[m - 1]); --m) order[m] = order[m - 1];
    order[m] = moved;
  }
  return true;
}

// The same pairs by a sweep along x: slower where many boxes share an x
// range, but never filing a box more than once.
template <typename Pair>
void swept_pairs(const std::vector<Box>& boxes, Pair pair) {
  // Sorted by their lower x, then their index; each box beside its index,
  // so that the sweep reads them in order.
  struct Swept {
    Box box;
    std::uint32_t index;
  };
  const auto before = [](const Swept& a, const Swept& b) {
    return a.box.x0 < b.box.x0 || (a.box.x0 == b.box.x0 && a.index < b.index);
  };
  // Each is written before it is read, so they are not cleared first.
  const std::size_t n = boxes.size();
  const auto order = std::make_unique_for_overwrite<Swept[]>(n);
  if (!bucketed(boxes, order.get(), before)) {
    for (std::size_t k = 0; k < n; ++k) order[k] = {boxes[k], static_cast<std::uint32_t>(k)};
    std::sort(order.get(), order.get() + n, before);
  }
  // A later box starts at or after this one's lower x and, within the
  // sweep, at or before its upper x (and every box's lower x is at most its
  // upper): the two overlap along x, and only y is left to test.
  for (std::size_t k = 0; k < n; ++k) {
    const Box& p = order[k].box;
    for (std::size_t m = k + 1; m < n && order[m].box.x0 <= p.x1; ++m) {
      const Box& q = order[m].box;
      if (!(p.y0 > q.y1 || q.y0 > p.y1)) pair(order[k].index, order[m].index);
    }
  }
}

}  // namespace

EdgeParams edge_crossings_all_pairs(std::span<const RegionEdge> edges, double epsilon,
                                    bool touches_within_epsilon) {
  std::vector<std::vector<double>> params(edges.size());
  std::vector<Touching> touching;
  const double parallel = epsilon * epsilon;
  const double reach = touch_reach(largest_coordinate(edges), epsilon, touches_within_epsilon);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      touch_pair(edges, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), epsilon, reach, touching);
      double t = 0.0;
      double u = 0.0;
      if (!cross_edges(edges[i], edges[j], parallel, t, u)) continue;
      if (inside_edge(t)) params[i].push_back(t);
      if (inside_edge(u)) params[j].push_back(u);
    }
  }
  EdgeParams flat;
  for (const std::vector<double>& at : params) {
    flat.values.insert(flat.values.end(), at.begin(), at.end());
    flat.starts.push_back(static_cast<std::uint32_t>(flat.values.size()));
  }
  file_touches(touching, edges.size(), flat);
  return flat;
}

EdgeParams edge_crossings(std::span<const RegionEdge> edges, double epsilon, double near, std::size_t few_edges,
                          std::optional<double> largest_given, bool touches_within_epsilon) {
  EdgeParams params;
  params.starts.assign(edges.size() + 1, 0);
  const double parallel = epsilon * epsilon;
  // Nothing passes `|c| > parallel` then: the all-pairs loop finds nothing.
  if (!(parallel < std::numeric_limits<double>::infinity())) return params;

  // Two edges the test accepts meet within the rounding of the test, which
  // grows with the coordinates' size and, for edges nearly parallel, with the
  // reciprocal of the angle between them. Boxes widened by a thousand times
  // the snapping distance keep every pair not parallel within about 1e-9
  // radians; pairs nearer parallel than that and apart by more than the
  // widening are not cut, where rounding alone could have cut them.
  const double largest = largest_given ? *largest_given : largest_coordinate(edges);
  const double margin = 1000.0 * epsilon + 64.0 * std::numeric_limits<double>::epsilon() * largest;
  const double reach = touch_reach(largest, epsilon, touches_within_epsilon);

  std::vector<Box> boxes;
  // The index of each box's edge, kept only from the first edge without a
  // box on: until then box k is edge k's.
  std::vector<std::uint32_t> boxed;
  std::vector<std::uint32_t> unboxed;
  boxes.reserve(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const RegionEdge& edge = edges[k];
    if (!has_finite_ends(edge)) {
      if (unboxed.empty()) {
        boxed.resize(k);
        for (std::size_t b = 0; b < k; ++b) boxed[b] = static_cast<std::uint32_t>(b);
      }
      unboxed.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    boxes.push_back({std::min(edge.start.x, edge.end.x) - margin, std::min(edge.start.y, edge.end.y) - margin,
                     std::max(edge.start.x, edge.end.x) + margin, std::max(edge.start.y, edge.end.y) + margin});
    if (!unboxed.empty()) boxed.push_back(static_cast<std::uint32_t>(k));
  }
  // The edge of each box: the edges themselves when every one has a box.
  std::vector<RegionEdge> boxed_edges;
  std::span<const RegionEdge> segments = edges;
  if (!unboxed.empty()) {
    boxed_edges.reserve(boxed.size());
    for (const std::uint32_t k : boxed) boxed_edges.push_back(edges[k]);
    segments = boxed_edges;
  }

  // Crossings as found: the parameter along `edge` where `other` crosses.
  struct Found {
    std::uint32_t edge;
    std::uint32_t other;
    double param;
  };
  std::vector<Found> found;
  // Neighbours along a ring meet at their ends: about two crossings an
  // edge, and a few more.
  found.reserve(5 * edges.size() / 2 + 16);
  // Neighbours as found, each pair once. The grid tests every pair that
  // passes within the margin, which is far more than `near`: a pair that
  // does not cross comes nearest at an end of one of its edges, unless the
  // two cross where the test could not tell (nearly parallel, when the ends
  // are near the other edge too), so the ends' distances decide.
  const bool with_neighbours = near > 0.0 && near <= margin;
  const double near_squared = 4.0 * near * near;
  struct Close {
    std::uint32_t i;
    std::uint32_t j;
    double t;  // along i, NaN when not told
    double u;  // along j
  };
  std::vector<Close> close;
  // Each edge meets its two neighbours along its ring, and a few others.
  if (with_neighbours) close.reserve(3 * edges.size() / 2 + 16);
  std::vector<Touching> touching;
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  // Two edges that cross at (t, u) with cross product `c` of their
  // directions: neighbours, with the parameters kept where they meet steeply
  // enough for them to order an edge's neighbours.
  const auto crossing_neighbours = [&](std::uint32_t i, std::uint32_t j, double c, double t, double u) {
    const RegionPoint di = edges[i].end - edges[i].start;
    const RegionPoint dj = edges[j].end - edges[j].start;
    const bool steep = c * c > 1e-12 * di.dot(di) * dj.dot(dj);
    close.push_back({i, j, steep ? t : none, steep ? u : none});
  };
  const auto test = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t i = std::min(a, b);
    const std::uint32_t j = std::max(a, b);
    if (double c = 0.0; same_bits(edges[i].end, edges[j].start) && meet_at_shared_end(edges[i], edges[j], parallel, c)) {
      // Neighbours along a ring: they cross at the end they share, which
      // cuts neither, and of the four ends only the two they do not share
      // may touch the other edge (`touches` turns the shared one away on
      // both).
      double t = 0.0;
      if (touches(edges[i], edges[j].end, epsilon, reach, t)) touching.push_back({i, {t, edges[j].end}});
      if (touches(edges[j], edges[i].start, epsilon, reach, t)) touching.push_back({j, {t, edges[i].start}});
      if (with_neighbours) crossing_neighbours(i, j, c, 1.0, std::copysign(0.0, c));
      return;
    }
    touch_pair(edges, i, j, epsilon, reach, touching);
    double t = 0.0;
    double u = 0.0;
    if (!cross_edges(edges[i], edges[j], parallel, t, u)) {
      if (with_neighbours && ends_within(edges[i], edges[j], near_squared)) close.push_back({i, j, none, none});
      return;
    }
    if (inside_edge(t)) found.push_back({i, j, t});
    if (inside_edge(u)) found.push_back({j, i, u});
    if (with_neighbours) {
      crossing_neighbours(i, j, (edges[i].end - edges[i].start).cross(edges[j].end - edges[j].start), t, u);
    }
  };
  if (!boxes.empty()) {
    // Most pairs whose boxes meet lie on one side of each other, clear of
    // the touches' reach and the neighbours' distance, with the margin
    // again to spare for the rounding: the test would find nothing in them.
    const double apart = 2.0 * std::max(margin, 2.0 * near);
    const double apart_squared = apart * apart;
    const auto pair = [&](std::uint32_t k, std::uint32_t m) {
      // Neighbours along a ring share an end: never apart.
      const RegionEdge& a = segments[k];
      const RegionEdge& b = segments[m];
      if (a.end != b.start && b.end != a.start && one_side_apart(a, b, apart_squared)) return;
      if (unboxed.empty()) {
        test(k, m);
      } else {
        test(boxed[k], boxed[m]);
      }
    };
    if (boxes.size() <= few_edges) {
      // A few edges are swept along x: cheaper than filing them in a grid.
      swept_pairs(boxes, pair);
    } else if (!grid_pairs(boxes, segments, margin, pair)) {
      swept_pairs(boxes, pair);
    }
  }
  if (with_neighbours && !unboxed.empty()) close.clear();
  for (const std::uint32_t loose : unboxed) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const auto other = static_cast<std::uint32_t>(k);
      // Two unboxed edges are tested once, from the lower one.
      if (other == loose || (other < loose && !has_finite_ends(edges[other]))) continue;
      test(loose, other);
    }
  }
  if (with_neighbours && unboxed.empty()) {
    // Each edge's end first, then its neighbours put from the end down, the
    // last found first, which leaves each start at its edge's first one.
    std::vector<std::uint32_t>& starts = params.neighbour_starts;
    starts.assign(edges.size() + 1, 0);
    for (const Close& c : close) {
      ++starts[c.i];
      ++starts[c.j];
    }
    for (std::size_t k = 1; k < edges.size(); ++k) starts[k] += starts[k - 1];
    starts[edges.size()] = static_cast<std::uint32_t>(2 * close.size());
    params.neighbours.resize(2 * close.size());
    params.neighbour_params.resize(2 * close.size());
    for (std::size_t n = close.size(); n > 0; --n) {
      const Close& c = close[n - 1];
      const std::uint32_t at_j = --starts[c.j];
      params.neighbour_params[at_j] = c.u;
      params.neighbours[at_j] = c.i;
      const std::uint32_t at_i = --starts[c.i];
      params.neighbour_params[at_i] = c.t;
      params.neighbours[at_i] = c.j;
    }
    // Each edge's neighbours by the parameter where they cross it, those
    // without one first.
    for (std::size_t k = 0; k + 1 < params.neighbour_starts.size(); ++k) {
      const auto before = [](double p, double q) { return std::isnan(p) ? !std::isnan(q) : p < q; };
      for (std::uint32_t a = params.neighbour_starts[k] + 1; a < params.neighbour_starts[k + 1]; ++a) {
        const double param = params.neighbour_params[a];
        const std::uint32_t other = params.neighbours[a];
        std::uint32_t b = a;
        for (; b > params.neighbour_starts[k] && before(param, params.neighbour_params[b - 1]); --b) {
          params.neighbour_params[b] = params.neighbour_params[b - 1];
          params.neighbours[b] = params.neighbours[b - 1];
        }
        params.neighbour_params[b] = param;
        params.neighbours[b] = other;
      }
    }
  }
  file_touches(touching, edges.size(), params);
  // Filed by edge, then each edge's few put in the order of the other
  // edge, the order the all-pairs loop records them in.
  // (From each edge's end down, as the neighbours.)
  for (const Found& f : found) ++params.starts[f.edge];
  for (std::size_t k = 1; k < edges.size(); ++k) params.starts[k] += params.starts[k - 1];
  params.starts[edges.size()] = static_cast<std::uint32_t>(found.size());
  params.values.resize(found.size());
  std::vector<std::uint32_t> others(found.size());
  for (std::size_t n = found.size(); n > 0; --n) {
    const Found& f = found[n - 1];
    const std::uint32_t at = --params.starts[f.edge];
    params.values[at] = f.param;
    others[at] = f.other;
  }
  for (std::size_t k = 0; k + 1 < params.starts.size(); ++k) {
    for (std::uint32_t a = params.starts[k] + 1; a < params.starts[k + 1]; ++a) {
      const std::uint32_t other = others[a];
      const double param = params.values[a];
      std::uint32_t b = a;
      for (; b > params.starts[k] && others[b - 1] > other; --b) {
        others[b] = others[b - 1];
        params.values[b] = params.values[b - 1];
      }
      others[b] = other;
      params.values[b] = param;
    }
  }
  return params;
}

}  // namespace florn::domain::internal
