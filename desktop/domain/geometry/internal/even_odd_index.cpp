#include "domain/geometry/internal/even_odd_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace florn::domain::internal {
namespace {

// Whether the edge a→b changes the winding number for the point (x, y),
// exactly as `Region::contains` counts it: a rise or a fall by one both
// flip the parity. Both products are those `Region::contains` compares;
// computed once and combined without branches, which a walk over edges
// in no particular order would mispredict.
std::uint32_t crosses(RegionPoint a, RegionPoint b, double x, double y) {
  const double across = (y - a.y) * (b.x - a.x);
  const double along = (x - a.x) * (b.y - a.y);
  const bool rises = (a.y <= y) & (y < b.y) & (across > along);
  const bool falls = (b.y <= y) & (y < a.y) & (along > across);
  return static_cast<std::uint32_t>(rises | falls);
}

}  // namespace

EvenOddIndex::EvenOddIndex(const Region& region) {
  add(region);
  first_count_ = edges_.size();
  file();
}

EvenOddIndex::EvenOddIndex(const Region& first, const Region& second) {
  add(first);
  first_count_ = edges_.size();
  add(second);
  file();
}

void EvenOddIndex::add(const Region& region) {
  std::size_t count = edges_.size();
  for (const Ring& ring : region.rings) count += ring.size();
  edges_.reserve(count);
  for (const Ring& ring : region.rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) edges_.push_back({ring[i], ring[i + 1 == n ? 0 : i + 1]});
  }
}

void EvenOddIndex::file() {
  double min_y = std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();
  for (const RegionEdge& edge : edges_) {
    min_y = std::min({min_y, edge.start.y, edge.end.y});
    max_y = std::max({max_y, edge.start.y, edge.end.y});
  }
  min_y_ = std::isfinite(min_y) ? min_y : 0.0;
  const double span = max_y - min_y;

  // The bands an edge may count in, for `bands` bands of 1 / `per_height`;
  // all of them when its y is not finite or the bands have no height.
  const auto band_range = [&](const RegionEdge& e, std::size_t bands,
                              double per_height) -> std::pair<std::size_t, std::size_t> {
    const double low = std::min(e.start.y, e.end.y);
    const double high = std::max(e.start.y, e.end.y);
    if (per_height == 0.0 || !std::isfinite(low) || !std::isfinite(high)) return {0, bands - 1};
    const double last = static_cast<double>(bands - 1);
    // The band of a row is monotone in its y, so a row an edge spans falls
    // in a band between those of the edge's ends.
    return {static_cast<std::size_t>(std::clamp(std::floor((low - min_y_) * per_height), 0.0, last)),
            static_cast<std::size_t>(std::clamp(std::floor((high - min_y_) * per_height), 0.0, last))};
  };
  const auto per_height_of = [&](std::size_t bands) {
    if (!std::isfinite(span) || !(span > 0.0)) return 0.0;
    const double per_height = 1.0 / (span / static_cast<double>(bands));
    return std::isfinite(per_height) ? per_height : 0.0;
  };

  // As many bands as edges, so a row's band holds little more than the
  // edges crossing that row, unless edges spanning many bands would then be
  // filed more than eight times an edge on average: halved until they are
  // not (the answer is the same for any number of bands).
  std::size_t bands = std::max<std::size_t>(1, edges_.size());
  std::vector<std::pair<std::size_t, std::size_t>> ranges(edges_.size());
  while (true) {
    const double per_height = per_height_of(bands);
    std::size_t filed = 0;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
      ranges[i] = band_range(edges_[i], bands, per_height);
      filed += ranges[i].second - ranges[i].first + 1;
    }
    if (bands == 1 || filed <= 8 * edges_.size()) {
      per_band_ = per_height;
      break;
    }
    bands /= 2;
  }

  band_starts_.assign(bands + 1, 0);
  for (const auto& [first, last] : ranges) {
    for (std::size_t k = first; k <= last; ++k) ++band_starts_[k + 1];
  }
  for (std::size_t k = 0; k < bands; ++k) band_starts_[k + 1] += band_starts_[k];
  band_edges_.resize(band_starts_.back());
  std::vector<std::uint32_t> fill(band_starts_.begin(), band_starts_.end() - 1);
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    for (std::size_t k = ranges[i].first; k <= ranges[i].second; ++k) {
      band_edges_[fill[k]++] = static_cast<std::uint32_t>(i);
    }
  }
}

std::uint32_t EvenOddIndex::parities(RegionPoint point) const {
  const std::int64_t band = band_of(point.y);
  if (band < 0) return 0;
  std::uint32_t inside = 0;
  for (std::uint32_t k = band_starts_[static_cast<std::size_t>(band)]; k < band_starts_[static_cast<std::size_t>(band) + 1]; ++k) {
    const std::uint32_t i = band_edges_[k];
    const RegionEdge& edge = edges_[i];
    inside ^= bit_of(i) & (0U - crosses(edge.start, edge.end, point.x, point.y));
  }
  return inside;
}

EvenOddIndex::Pair EvenOddIndex::parities(RegionPoint p, RegionPoint q) const {
  const std::int64_t band = band_of(p.y);
  if (band < 0 || band != band_of(q.y)) return {parities(p), parities(q)};
  Pair inside{0, 0};
  for (std::uint32_t k = band_starts_[static_cast<std::size_t>(band)]; k < band_starts_[static_cast<std::size_t>(band) + 1]; ++k) {
    const std::uint32_t i = band_edges_[k];
    const RegionEdge& edge = edges_[i];
    const std::uint32_t bit = bit_of(i);
    inside.p ^= bit & (0U - crosses(edge.start, edge.end, p.x, p.y));
    inside.q ^= bit & (0U - crosses(edge.start, edge.end, q.x, q.y));
  }
  return inside;
}

}  // namespace florn::domain::internal
