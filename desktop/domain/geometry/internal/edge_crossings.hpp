#pragma once
// `edge_crossings`: where the edges of an arrangement cross one another. A
// grid of cells along the edges, widened past the snapping distance and the
// rounding of the crossing test, picks the pairs worth testing (edges that
// pass near each other, with overlapping boxes); each pair is tested with
// the all-pairs loop's arithmetic and its parameters are put in that loop's
// order, so the answer is the all-pairs answer bit for bit. `edge_crossings_all_pairs` is that
// loop, kept as the reference the sweep is checked against.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "domain/geometry/region_point.hpp"

namespace florn::domain::internal {

// The least and greatest x of the segment from `start` by `d` (d.y not 0)
// between the heights y0 and y1, each held to the segment's ends: the
// columns a grid's row files the segment in.
struct XSpan {
  double low;
  double high;
};
inline XSpan x_span_between(RegionPoint start, RegionPoint d, double y0, double y1) {
  const double s0 = std::clamp((y0 - start.y) / d.y, 0.0, 1.0);
  const double s1 = std::clamp((y1 - start.y) / d.y, 0.0, 1.0);
  const double x0 = start.x + s0 * d.x;
  const double x1 = start.x + s1 * d.x;
  return {std::min(x0, x1), std::max(x0, x1)};
}

// Whether all four coordinates of the edge are finite: an edge otherwise
// has no box and is tested against every other.
inline bool has_finite_ends(const RegionEdge& edge) {
  return std::isfinite(edge.start.x) && std::isfinite(edge.start.y) && std::isfinite(edge.end.x) &&
         std::isfinite(edge.end.y);
}

// The largest magnitude of the edge's coordinates.
inline double largest_coordinate_of(const RegionEdge& edge) {
  return std::max({std::abs(edge.start.x), std::abs(edge.start.y), std::abs(edge.end.x), std::abs(edge.end.y)});
}

// For each edge, the parameters (strictly between 0 and 1 along it) where
// another edge crosses it, in the order of the other edge's index, all
// edges' in one array. A crossing at one of the edge's own ends is left out:
// splitting the edge there cuts nothing.
struct EdgeParams {
  // Edge k's parameters: values[starts[k] .. starts[k + 1]).
  std::vector<std::uint32_t> starts{0};
  std::vector<double> values;

  [[nodiscard]] std::size_t size() const { return starts.size() - 1; }
  [[nodiscard]] std::span<const double> operator[](std::size_t edge) const {
    return {values.data() + starts[edge], values.data() + starts[edge + 1]};
  }

  // The ends of other edges that lie on edge k's inside, within a
  // thousandth of the snapping distance and the coordinates' rounding, and
  // farther than the snapping distance from edge k's own ends (an edge that
  // runs along another, or stops on it, without crossing it as the test
  // tells). Ends farther off, though nearer than the snapping distance, are
  // not kept: cut there, edge k would bend away from its own line.
  // touches[touch_starts[k] .. touch_starts[k + 1]), in no particular order
  // (the starts stop short where no edge has any: `touches_of` reads them).
  // Each holds the end and where it falls along edge k (0..1).
  struct Touch {
    double param;
    RegionPoint point;
  };
  std::vector<std::uint32_t> touch_starts{0};
  std::vector<Touch> touches;
  [[nodiscard]] std::span<const Touch> touches_of(std::size_t edge) const {
    if (touch_starts.size() <= edge + 1) return {};
    return {touches.data() + touch_starts[edge], touches.data() + touch_starts[edge + 1]};
  }

  // When asked for: edge k's neighbours, the edges that cross it or may
  // pass within the distance asked for: neighbours[neighbour_starts[k] ..
  // neighbour_starts[k + 1]), those without a parameter (below) first, then
  // by their parameter. Empty otherwise.
  std::vector<std::uint32_t> neighbour_starts;
  std::vector<std::uint32_t> neighbours;
  // Beside each neighbour: the parameter along the edge where it crosses
  // it, as the crossing test found it, when they cross at an angle of more
  // than about 1e-6 radians; NaN otherwise.
  std::vector<double> neighbour_params;
  [[nodiscard]] std::span<const std::uint32_t> neighbours_of(std::size_t edge) const {
    return {neighbours.data() + neighbour_starts[edge], neighbours.data() + neighbour_starts[edge + 1]};
  }
};

// Pairs whose directions are parallel within `epsilon`² never cross; a
// non-finite `epsilon` gives none. An edge with a non-finite coordinate has
// no box and is tested against every other edge.
// With `near` above 0, each edge's neighbours are kept too: every edge that
// comes within `near` of it is among them (edges with a coordinate that is
// not finite aside).
// Up to `few_edges` edges with finite ends, their boxes are swept along x
// instead of filed in a grid, which costs more for so few (the answer is
// the same).
// `largest`, when given, is the largest coordinate of the edges with finite
// ends, as a caller that has measured them already knows it.
// With `touches_within_epsilon`, every end within `epsilon` of an edge (and
// farther than that from its ends) touches it, not only those on its line.
inline constexpr std::size_t few_edges = 400;
[[nodiscard]] EdgeParams edge_crossings(std::span<const RegionEdge> edges, double epsilon, double near = 0.0,
                                        std::size_t few_edges = internal::few_edges,
                                        std::optional<double> largest = std::nullopt,
                                        bool touches_within_epsilon = false);

// The same answer from testing every pair: quadratic, for tests.
[[nodiscard]] EdgeParams edge_crossings_all_pairs(std::span<const RegionEdge> edges, double epsilon,
                                                  bool touches_within_epsilon = false);

}  // namespace florn::domain::internal
