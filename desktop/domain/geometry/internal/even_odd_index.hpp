#pragma once
// `EvenOddIndex`: `Region::contains` for regions asked about many points,
// bit for bit, in about a logarithm of the edges a point.
//
// The y range is cut into rows, and a segment tree is built over the rows,
// each node covering four of the level below.
// An edge is filed, exactly as `Region::contains` counts it, in the one or
// two rows holding its ends, where every query tests it, and in the few
// tree nodes that cover the rows strictly between, where every query of the
// node's rows is within its y range. A node keeps its edges sorted by their
// x over the node's rows, widened past the rounding of the test, so that a
// query counts the edges certainly to its right from a running parity and
// tests only the few whose x range holds its own. One index may hold two
// regions (a boolean operation's operands) and answer for both. An index
// asked about a few points only may leave its edges unfiled and scan them
// all for each point, until it is filed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "domain/geometry/region.hpp"
#include "domain/geometry/region_point.hpp"

namespace florn::domain::internal {

class EvenOddIndex {
 public:
  // Copies the regions' edges; the regions need not outlive the index.
  explicit EvenOddIndex(const Region& region);
  // `first` answers in bit 0 of `parities`, `second` in bit 1.
  EvenOddIndex(const Region& first, const Region& second);
  // The same with the edges left unfiled: every query scans them all until
  // `file` is called.
  struct Unfiled {};
  EvenOddIndex(const Region& first, const Region& second, Unfiled);

  // Files the edges, if they are not filed yet, for the queries after it.
  void file();
  [[nodiscard]] bool filed() const { return filed_; }

  // Every edge of the first region's rings, then of the second's, each
  // ring's last point joined to its first: the edges of the boolean
  // operation that combines them.
  [[nodiscard]] std::span<const RegionEdge> edges() const { return edges_; }

  // Whether the point is inside the (first) region.
  [[nodiscard]] bool contains(RegionPoint point) const { return (parities(point) & 1U) != 0; }

  // Bit k set when the point is inside region k.
  [[nodiscard]] std::uint32_t parities(RegionPoint point) const;

  // `parities` of two points at once: the pair of answers, p's first.
  struct Pair {
    std::uint32_t p;
    std::uint32_t q;
  };
  [[nodiscard]] Pair parities(RegionPoint p, RegionPoint q) const;

  // The bit of `parities` that edge k of `edges()` belongs to.
  [[nodiscard]] std::uint32_t region_bit(std::uint32_t k) const { return bit_of(k); }

 private:
  void add(const Region& region);
  // `parities` from every edge.
  [[nodiscard]] std::uint32_t scanned(RegionPoint point) const;
  // 1 << the number of the region edge k belongs to.
  [[nodiscard]] std::uint32_t bit_of(std::uint32_t k) const { return k < first_count_ ? 1U : 2U; }
  void file_edges();
  // The row of a y within the edges' y range; monotone in y.
  [[nodiscard]] std::uint32_t row_of(double y) const;
  // Calls `test(edge)` for the node's edges that may or may not be crossed
  // by a point of its rows with x in [left, right]; returns the bits of
  // those certainly crossed.
  template <typename Test>
  [[nodiscard]] std::uint32_t walk_node(std::uint32_t node, double left, double right, const Test& test) const;
  // [left, right] for a query's x in [low_x, high_x].
  [[nodiscard]] std::pair<double, double> window(double low_x, double high_x) const;

  // An edge filed in a tree node: its x range over the node's rows and the
  // parity of the edges from it to the node's end.
  struct Spanning {
    double x_low;
    double x_high;
    // The largest x_high of the node's edges up to this one: below a query's
    // x, this and every earlier edge lie certainly to its left.
    double x_high_so_far;
    std::uint32_t edge;
    std::uint32_t after;  // bits of the edges from this one to the node's end
  };

  std::vector<RegionEdge> edges_;
  std::size_t first_count_ = 0;  // edges of the first region
  bool filed_ = false;
  double min_y_ = 0.0;           // the finite edges' y range: [min_y_, max_y_)
  double max_y_ = 0.0;
  double per_row_ = 0.0;  // rows a unit of y
  double slack_ = 0.0;    // the coordinates' share of the x test's rounding
  std::uint32_t rows_ = 1;
  // The tree: each node covers 2^fan_bits nodes of the level below, the
  // leaves one row each; a query visits one node a level.
  static constexpr std::uint32_t fan_bits = 2;
  std::uint32_t leaves_ = 1;  // the leaf count, a power of 2^fan_bits ≥ rows_
  std::uint32_t levels_ = 1;  // the leaves' level is 0, the root's levels_ − 1
  // Level l's nodes are numbered from level_starts_[l], left to right.
  std::vector<std::uint32_t> level_starts_{0, 1};
  [[nodiscard]] std::uint32_t node_of(std::uint32_t level, std::uint32_t index) const {
    return level_starts_[level] + index;
  }
  // Edges with a coordinate that is not finite, tested by every query.
  std::vector<std::uint32_t> loose_;
  // Row r's end edges: ends_[end_starts_[r] .. end_starts_[r + 1]).
  std::vector<std::uint32_t> end_starts_;
  std::vector<std::uint32_t> ends_;
  // Node n's edges: spanning_[node_starts_[n] .. node_starts_[n + 1]),
  // ascending by x_low; the leaf of row r is node r, its parent on level 1
  // node_of(1, r >> fan_bits), and so on. Edges much wider than the node's others
  // are kept apart and tested by every query: wide_[wide_starts_[n] ..).
  std::vector<std::uint32_t> node_starts_;
  std::vector<Spanning> spanning_;
  std::vector<double> x_lows_;  // spanning_'s x_low, apart for the search
  std::vector<std::uint32_t> wide_starts_;
  std::vector<std::uint32_t> wide_;
};

}  // namespace florn::domain::internal
