#include "domain/geometry/internal/even_odd_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace florn::domain::internal {
namespace {

// Winding contribution of the edge a→b for the point (x, y), exactly as
// `Region::contains` counts it.
int crossing(RegionPoint a, RegionPoint b, double x, double y) {
  if (a.y <= y && y < b.y && (y - a.y) * (b.x - a.x) > (x - a.x) * (b.y - a.y)) return 1;
  if (b.y <= y && y < a.y && (x - a.x) * (b.y - a.y) > (y - a.y) * (b.x - a.x)) return -1;
  return 0;
}

}  // namespace

EvenOddIndex::EvenOddIndex(const Region& region) {
  double min_y = std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();
  for (const Ring& ring : region.rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Edge edge{ring[i], ring[(i + 1) % ring.size()]};
      edges_.push_back(edge);
      min_y = std::min({min_y, edge.a.y, edge.b.y});
      max_y = std::max({max_y, edge.a.y, edge.b.y});
    }
  }
  min_y_ = std::isfinite(min_y) ? min_y : 0.0;
  const double span = max_y - min_y;

  // The bands an edge may count in, for `bands` bands of `height`; all of
  // them when its y is not finite or the bands have no height.
  const auto band_range = [&](const Edge& e, std::size_t bands,
                              double height) -> std::pair<std::size_t, std::size_t> {
    const double low = std::min(e.a.y, e.b.y);
    const double high = std::max(e.a.y, e.b.y);
    if (height == 0.0 || !std::isfinite(low) || !std::isfinite(high)) return {0, bands - 1};
    const auto band_of = [&](double y) {
      const double index = std::floor((y - min_y_) / height);
      return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(bands - 1)));
    };
    // The band of a row is monotone in its y, so a row an edge spans falls
    // in a band between those of the edge's ends.
    return {band_of(low), band_of(high)};
  };
  const auto height_of = [&](std::size_t bands) {
    return std::isfinite(span) && span > 0.0 ? span / static_cast<double>(bands) : 0.0;
  };

  // As many bands as edges, so a row's band holds little more than the
  // edges crossing that row, unless edges spanning many bands would then be
  // filed more than eight times an edge on average: halved until they are
  // not (the answer is the same for any number of bands).
  std::size_t bands = std::max<std::size_t>(1, edges_.size());
  while (bands > 1) {
    std::size_t filed = 0;
    for (const Edge& edge : edges_) {
      const auto [first, last] = band_range(edge, bands, height_of(bands));
      filed += last - first + 1;
    }
    if (filed <= 8 * edges_.size()) break;
    bands /= 2;
  }
  band_height_ = height_of(bands);
  const auto band_range_here = [&](const Edge& e) { return band_range(e, bands, band_height_); };

  std::vector<std::uint32_t> counts(bands + 1, 0);
  for (const Edge& edge : edges_) {
    const auto [first, last] = band_range_here(edge);
    for (std::size_t k = first; k <= last; ++k) ++counts[k + 1];
  }
  band_starts_.assign(bands + 1, 0);
  for (std::size_t k = 0; k < bands; ++k) band_starts_[k + 1] = band_starts_[k] + counts[k + 1];
  edge_indexes_.resize(band_starts_.back());
  std::vector<std::uint32_t> fill(band_starts_.begin(), band_starts_.end() - 1);
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const auto [first, last] = band_range_here(edges_[i]);
    for (std::size_t k = first; k <= last; ++k)
      edge_indexes_[fill[k]++] = static_cast<std::uint32_t>(i);
  }
}

bool EvenOddIndex::contains(RegionPoint point) const {
  if (edges_.empty()) return false;
  const std::size_t bands = band_starts_.size() - 1;
  std::size_t band = 0;
  if (band_height_ > 0.0) {
    const double index = std::floor((point.y - min_y_) / band_height_);
    // Rows outside every edge's y range (and NaN rows) cross nothing.
    if (!(index >= -1.0) || index > static_cast<double>(bands)) return false;
    band = static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(bands - 1)));
  }
  long winding = 0;
  for (std::uint32_t k = band_starts_[band]; k < band_starts_[band + 1]; ++k) {
    const Edge& edge = edges_[edge_indexes_[k]];
    winding += crossing(edge.a, edge.b, point.x, point.y);
  }
  return winding % 2 != 0;
}

}  // namespace florn::domain::internal
