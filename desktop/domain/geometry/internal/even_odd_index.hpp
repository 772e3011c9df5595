#pragma once
// `EvenOddIndex`: `Region::contains` for regions asked about many points.
// Edges are filed into horizontal bands by the y range they span, so a
// query walks only the edges that can cross its row; the answer is the one
// `Region::contains` gives, bit for bit. One index may hold two regions (a
// boolean operation's operands) and answer for both, and for two points, in
// one walk.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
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

 private:
  void add(const Region& region);
  // 1 << the number of the region edge k belongs to.
  [[nodiscard]] std::uint32_t bit_of(std::uint32_t k) const { return k < first_count_ ? 1U : 2U; }
  void file();
  // The band a query row falls in, or -1 when it crosses no edge.
  [[nodiscard]] std::int64_t band_of(double y) const {
    if (edges_.empty()) return -1;
    if (!(per_band_ > 0.0)) return 0;
    const double index = std::floor((y - min_y_) * per_band_);
    // Rows outside every edge's y range (and NaN rows) cross nothing.
    const auto last = static_cast<double>(band_starts_.size() - 2);
    if (!(index >= -1.0) || index > last + 1.0) return -1;
    return static_cast<std::int64_t>(std::clamp(index, 0.0, last));
  }

  double min_y_ = 0.0;
  double per_band_ = 0.0;  // bands a unit of y; 0 for one band of no height
  std::vector<RegionEdge> edges_;
  std::size_t first_count_ = 0;  // edges of the first region
  // Edges of band k: the indexes band_edges_[band_starts_[k] .. band_starts_[k + 1]).
  std::vector<std::uint32_t> band_starts_;
  std::vector<std::uint32_t> band_edges_;
};

}  // namespace florn::domain::internal
