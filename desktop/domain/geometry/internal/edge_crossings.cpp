#include "domain/geometry/internal/edge_crossings.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace florn::domain::internal {

namespace {

// The crossing test itself, recording both parameters when the edges
// cross: both paths below run exactly this arithmetic, so a pair they both
// test gets the same answer to the bit.
void test_edge_pair(std::span<const RegionEdge> edges, std::size_t i, std::size_t j, double parallel,
                    std::vector<std::vector<double>>& params) {
  const RegionEdge& a = edges[i];
  const RegionEdge& b = edges[j];
  const RegionPoint da = a.end - a.start;
  const RegionPoint db = b.end - b.start;
  const double c = da.cross(db);
  if (!(std::abs(c) > parallel)) return;
  const RegionPoint r = b.start - a.start;
  const double t = r.cross(db) / c;
  const double u = r.cross(da) / c;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0 || std::isnan(t) || std::isnan(u)) return;
  params[i].push_back(t);
  params[j].push_back(u);
}

bool has_finite_ends(const RegionEdge& edge) {
  return std::isfinite(edge.start.x) && std::isfinite(edge.start.y) && std::isfinite(edge.end.x) &&
         std::isfinite(edge.end.y);
}

// An edge's box on the sweep axis (`lo`, `hi`) and across it, widened.
struct SweepBox {
  double lo;
  double hi;
  double across_lo;
  double across_hi;
  std::uint32_t edge;
};

}  // namespace

std::vector<std::vector<double>> edge_crossings_all_pairs(std::span<const RegionEdge> edges, double epsilon) {
  std::vector<std::vector<double>> params(edges.size());
  const double parallel = epsilon * epsilon;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) test_edge_pair(edges, i, j, parallel, params);
  }
  return params;
}

std::vector<std::vector<double>> edge_crossings(std::span<const RegionEdge> edges, double epsilon) {
  std::vector<std::vector<double>> params(edges.size());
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

  // Sweep along the axis the edges spread over more, so fewer boxes share
  // a stretch of it.
  double spread_x = 0.0;
  double spread_y = 0.0;
  {
    double min_x = std::numeric_limits<double>::infinity();
    double max_x = -min_x;
    double min_y = min_x;
    double max_y = -min_x;
    for (const RegionEdge& edge : edges) {
      if (!has_finite_ends(edge)) continue;
      min_x = std::min({min_x, edge.start.x, edge.end.x});
      max_x = std::max({max_x, edge.start.x, edge.end.x});
      min_y = std::min({min_y, edge.start.y, edge.end.y});
      max_y = std::max({max_y, edge.start.y, edge.end.y});
    }
    spread_x = max_x - min_x;
    spread_y = max_y - min_y;
  }
  const bool along_x = !(spread_y > spread_x);

  std::vector<SweepBox> boxes;
  std::vector<std::uint32_t> unboxed;
  boxes.reserve(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const RegionEdge& edge = edges[k];
    const auto index = static_cast<std::uint32_t>(k);
    if (!has_finite_ends(edge)) {
      unboxed.push_back(index);
      continue;
    }
    const double a0 = along_x ? edge.start.x : edge.start.y;
    const double a1 = along_x ? edge.end.x : edge.end.y;
    const double b0 = along_x ? edge.start.y : edge.start.x;
    const double b1 = along_x ? edge.end.y : edge.end.x;
    boxes.push_back({std::min(a0, a1) - margin, std::max(a0, a1) + margin, std::min(b0, b1) - margin,
                     std::max(b0, b1) + margin, index});
  }
  std::sort(boxes.begin(), boxes.end(), [](const SweepBox& a, const SweepBox& b) {
    return a.lo < b.lo || (a.lo == b.lo && a.edge < b.edge);
  });

  // Candidate pairs as (lower index, higher index) keys.
  std::vector<std::uint64_t> pairs;
  const auto pair_key = [](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lower = std::min(a, b);
    const std::uint32_t higher = std::max(a, b);
    return (std::uint64_t{lower} << 32) | higher;
  };
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const SweepBox& box = boxes[k];
    for (std::size_t m = k + 1; m < boxes.size() && boxes[m].lo <= box.hi; ++m) {
      const SweepBox& other = boxes[m];
      if (other.across_lo > box.across_hi || other.across_hi < box.across_lo) continue;
      pairs.push_back(pair_key(box.edge, other.edge));
    }
  }
  for (const std::uint32_t loose : unboxed) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const auto other = static_cast<std::uint32_t>(k);
      if (other != loose) pairs.push_back(pair_key(loose, other));
    }
  }
  // The all-pairs loop's order, so each edge's parameters come out in the
  // same order too.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  for (const std::uint64_t pair : pairs) {
    test_edge_pair(edges, static_cast<std::size_t>(pair >> 32), static_cast<std::size_t>(pair & 0xffff'ffffU),
                   parallel, params);
  }
  return params;
}

}  // namespace florn::domain::internal
