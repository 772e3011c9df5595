#pragma once
// `EvenOddIndex`: `Region::contains` for regions asked about many points.
// Edges are filed into horizontal bands by the y range they span, so a
// query walks only the edges that can cross its row; the answer is the one
// `Region::contains` gives, bit for bit.

#include <cstdint>
#include <vector>

#include "domain/geometry/region.hpp"
#include "domain/geometry/region_point.hpp"

namespace florn::domain::internal {

class EvenOddIndex {
 public:
  // Copies the region's edges; the region need not outlive the index.
  explicit EvenOddIndex(const Region& region);

  [[nodiscard]] bool contains(RegionPoint point) const;

 private:
  struct Edge {
    RegionPoint a;
    RegionPoint b;
  };

  double min_y_ = 0.0;
  double band_height_ = 0.0;
  std::vector<Edge> edges_;
  // Edges of band k: edge_indexes_[band_starts_[k] .. band_starts_[k + 1]).
  std::vector<std::uint32_t> band_starts_;
  std::vector<std::uint32_t> edge_indexes_;
};

}  // namespace florn::domain::internal
