#include "domain/geometry/internal/edge_crossings.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace florn::domain::internal {

namespace {

// The crossing test itself: true, with the parameters along `a` and `b`,
// when the edges cross. Every road below runs exactly this arithmetic, with
// the lower-numbered edge as `a`, so a pair they all test gets the same
// answer to the bit.
bool cross_edges(const RegionEdge& a, const RegionEdge& b, double parallel, double& t, double& u) {
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  const double c = da.cross(db);
  if (!(std::abs(c) > parallel)) return false;
  const RegionPoint r = b.start - a.start;
  t = r.cross(db) / c;
  u = r.cross(da) / c;
  return !(t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0 || std::isnan(t) || std::isnan(u));
}

bool has_finite_ends(const RegionEdge& edge) {
  return std::isfinite(edge.start.x) && std::isfinite(edge.start.y) && std::isfinite(edge.end.x) &&
         std::isfinite(edge.end.y);
}

// An edge's box, widened, and the first column and row of grid cells it
// covers.
struct Box {
  double x0;
  double y0;
  double x1;
  double y1;
  std::int32_t column;
  std::int32_t row;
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
// order). A uniform grid over the boxes: each box is filed in every cell it
// covers, and a pair is reported in the one cell that holds the lower
// corner of the boxes' overlap. False, having reported nothing, when boxes
// spanning many cells would be filed too often.
template <typename Pair>
bool grid_pairs(std::vector<Box>& boxes, Pair pair) {
  const std::size_t n = boxes.size();
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  double widths = 0.0;
  double heights = 0.0;
  for (const Box& b : boxes) {
    min_x = std::min(min_x, b.x0);
    min_y = std::min(min_y, b.y0);
    max_x = std::max(max_x, b.x1);
    max_y = std::max(max_y, b.y1);
    widths += b.x1 - b.x0;
    heights += b.y1 - b.y0;
  }
  // Cells about as wide as a box, and no more cells than four a box.
  const double spread_x = max_x - min_x;
  const double spread_y = max_y - min_y;
  double size = std::max(widths, heights) / static_cast<double>(n);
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

  std::uint64_t filed = 0;
  std::vector<std::uint32_t> starts(static_cast<std::size_t>(across_x.count) * static_cast<std::size_t>(across_y.count) + 1, 0);
  std::vector<std::int32_t> last_columns(n);
  std::vector<std::int32_t> last_rows(n);
  for (std::size_t k = 0; k < n; ++k) {
    Box& b = boxes[k];
    b.column = across_x.cell(b.x0);
    b.row = across_y.cell(b.y0);
    last_columns[k] = across_x.cell(b.x1);
    last_rows[k] = across_y.cell(b.y1);
    filed += static_cast<std::uint64_t>(last_columns[k] - b.column + 1) *
             static_cast<std::uint64_t>(last_rows[k] - b.row + 1);
  }
  if (filed > 16 * static_cast<std::uint64_t>(n) + 1024) return false;
  const auto cell_of = [&](std::int32_t column, std::int32_t row) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(across_x.count) + static_cast<std::size_t>(column);
  };
  for (std::size_t k = 0; k < n; ++k) {
    for (std::int32_t row = boxes[k].row; row <= last_rows[k]; ++row) {
      for (std::int32_t column = boxes[k].column; column <= last_columns[k]; ++column) ++starts[cell_of(column, row) + 1];
    }
  }
  for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
  std::vector<std::uint32_t> entries(filed);
  std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::int32_t row = boxes[k].row; row <= last_rows[k]; ++row) {
      for (std::int32_t column = boxes[k].column; column <= last_columns[k]; ++column) {
        entries[fill[cell_of(column, row)]++] = static_cast<std::uint32_t>(k);
      }
    }
  }
  for (std::int32_t row = 0; row < across_y.count; ++row) {
    for (std::int32_t column = 0; column < across_x.count; ++column) {
      const std::size_t cell = cell_of(column, row);
      const std::uint32_t end = starts[cell + 1];
      for (std::uint32_t e = starts[cell]; e < end; ++e) {
        const Box& p = boxes[entries[e]];
        for (std::uint32_t f = e + 1; f < end; ++f) {
          const Box& q = boxes[entries[f]];
          if (!overlap(p, q)) continue;
          // Both boxes cover the overlap's lower corner, whose cell is the
          // larger of their first columns and rows.
          if (std::max(p.column, q.column) != column || std::max(p.row, q.row) != row) continue;
          pair(entries[e], entries[f]);
        }
      }
    }
  }
  return true;
}

// The same pairs by a sweep along x: slower where many boxes share an x
// range, but never filing a box more than once.
template <typename Pair>
void swept_pairs(const std::vector<Box>& boxes, Pair pair) {
  std::vector<std::uint32_t> order(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return boxes[a].x0 < boxes[b].x0 || (boxes[a].x0 == boxes[b].x0 && a < b);
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Box& p = boxes[order[k]];
    for (std::size_t m = k + 1; m < order.size() && boxes[order[m]].x0 <= p.x1; ++m) {
      if (overlap(p, boxes[order[m]])) pair(order[k], order[m]);
    }
  }
}

}  // namespace

EdgeParams edge_crossings_all_pairs(std::span<const RegionEdge> edges, double epsilon) {
  std::vector<std::vector<double>> params(edges.size());
  const double parallel = epsilon * epsilon;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      double t = 0.0;
      double u = 0.0;
      if (!cross_edges(edges[i], edges[j], parallel, t, u)) continue;
      params[i].push_back(t);
      params[j].push_back(u);
    }
  }
  EdgeParams flat;
  for (const std::vector<double>& at : params) {
    flat.values.insert(flat.values.end(), at.begin(), at.end());
    flat.starts.push_back(static_cast<std::uint32_t>(flat.values.size()));
  }
  return flat;
}

EdgeParams edge_crossings(std::span<const RegionEdge> edges, double epsilon) {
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
  double largest = 0.0;
  for (const RegionEdge& edge : edges) {
    if (!has_finite_ends(edge)) continue;
    largest = std::max({largest, std::abs(edge.start.x), std::abs(edge.start.y), std::abs(edge.end.x),
                        std::abs(edge.end.y)});
  }
  const double margin = 1000.0 * epsilon + 64.0 * std::numeric_limits<double>::epsilon() * largest;

  std::vector<Box> boxes;
  std::vector<std::uint32_t> boxed;  // the edge of each box
  std::vector<std::uint32_t> unboxed;
  boxes.reserve(edges.size());
  boxed.reserve(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const RegionEdge& edge = edges[k];
    if (!has_finite_ends(edge)) {
      unboxed.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    boxes.push_back({std::min(edge.start.x, edge.end.x) - margin, std::min(edge.start.y, edge.end.y) - margin,
                     std::max(edge.start.x, edge.end.x) + margin, std::max(edge.start.y, edge.end.y) + margin, 0, 0});
    boxed.push_back(static_cast<std::uint32_t>(k));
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
  const auto test = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t i = std::min(a, b);
    const std::uint32_t j = std::max(a, b);
    double t = 0.0;
    double u = 0.0;
    if (!cross_edges(edges[i], edges[j], parallel, t, u)) return;
    found.push_back({i, j, t});
    found.push_back({j, i, u});
  };
  if (!boxes.empty()) {
    const auto pair = [&](std::uint32_t k, std::uint32_t m) { test(boxed[k], boxed[m]); };
    if (!grid_pairs(boxes, pair)) swept_pairs(boxes, pair);
  }
  for (const std::uint32_t loose : unboxed) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const auto other = static_cast<std::uint32_t>(k);
      // Two unboxed edges are tested once, from the lower one.
      if (other == loose || (other < loose && !has_finite_ends(edges[other]))) continue;
      test(loose, other);
    }
  }
  // Filed by edge, then each edge's few put in the order of the other
  // edge, the order the all-pairs loop records them in.
  for (const Found& f : found) ++params.starts[f.edge + 1];
  for (std::size_t k = 1; k < params.starts.size(); ++k) params.starts[k] += params.starts[k - 1];
  params.values.resize(found.size());
  std::vector<std::uint32_t> others(found.size());
  std::vector<std::uint32_t> fill(params.starts.begin(), params.starts.end() - 1);
  for (const Found& f : found) {
    const std::uint32_t at = fill[f.edge]++;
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
