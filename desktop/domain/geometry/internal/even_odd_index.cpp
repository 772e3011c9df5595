#include "domain/geometry/internal/even_odd_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace florn::domain::internal {
namespace {

// Whether the edge a→b changes the winding number for the point (x, y),
// exactly as `Region::contains` counts it: a rise or a fall by one both
// flip the parity. Both products are those `Region::contains` compares;
// computed once and combined without branches.
std::uint32_t crosses(RegionPoint a, RegionPoint b, double x, double y) {
  const double across = (y - a.y) * (b.x - a.x);
  const double along = (x - a.x) * (b.y - a.y);
  const bool rises = (a.y <= y) & (y < b.y) & (across > along);
  const bool falls = (b.y <= y) & (y < a.y) & (along > across);
  return static_cast<std::uint32_t>(rises | falls);
}

bool finite(const RegionEdge& e) {
  return std::isfinite(e.start.x) && std::isfinite(e.start.y) && std::isfinite(e.end.x) && std::isfinite(e.end.y);
}

constexpr double rounding = std::numeric_limits<double>::epsilon();

// The first of the ascending values above `at` (`count` when none is), by
// halving without branches: a node's searches are too short and too
// unpredictable for branches to pay.
[[gnu::always_inline]] inline std::uint32_t first_above(const double* values, std::uint32_t count, double at) {
  const double* base = values;
  std::uint32_t length = count;
  while (length > 1) {
    const std::uint32_t half = length / 2;
    base = base[half - 1] <= at ? base + half : base;
    length -= half;
  }
  return static_cast<std::uint32_t>(base - values) + (length == 1 && *base <= at ? 1U : 0U);
}

}  // namespace

EvenOddIndex::EvenOddIndex(const Region& region) {
  add(region);
  first_count_ = edges_.size();
  file();
}

EvenOddIndex::EvenOddIndex(const Region& first, const Region& second) : EvenOddIndex(first, second, Unfiled{}) {
  file();
}

EvenOddIndex::EvenOddIndex(const Region& first, const Region& second, Unfiled) {
  std::size_t count = 0;
  for (const Region* region : {&first, &second}) {
    for (const Ring& ring : region->rings) count += ring.size();
  }
  edges_.reserve(count);
  add(first);
  first_count_ = edges_.size();
  add(second);
}

void EvenOddIndex::file() {
  if (filed_) return;
  file_edges();
  filed_ = true;
}

std::uint32_t EvenOddIndex::scanned(RegionPoint point) const {
  // Each region's crossings counted apart.
  const auto count = [&](std::size_t from, std::size_t to) {
    std::uint32_t crossed = 0;
    for (std::size_t i = from; i < to; ++i) {
      // Most edges lie wholly above or below the point; those `crosses`
      // answers 0 for.
      const RegionEdge& e = edges_[i];
      if ((e.start.y <= point.y) == (e.end.y <= point.y)) continue;
      crossed ^= crosses(e.start, e.end, point.x, point.y);
    }
    return crossed;
  };
  return count(0, first_count_) | (count(first_count_, edges_.size()) << 1U);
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

std::uint32_t EvenOddIndex::row_of(double y) const {
  const double index = (y - min_y_) * per_row_;
  if (!(index > 0.0)) return 0;
  if (index >= static_cast<double>(rows_ - 1)) return rows_ - 1;
  return static_cast<std::uint32_t>(index);
}

// How the x test stays exact: for a point within an edge's y range, the
// test's two products each carry a relative rounding of three units, so it
// gives the geometric answer whenever the point lies farther from the edge
// along x than 3 units of rounding times |dx| + |x − a.x|. `slack_` covers
// the coordinates' share of that and the rounding of a node's x ranges; a
// query adds its own x's share.
void EvenOddIndex::file_edges() {
  double min_y = std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();
  double largest = 0.0;  // the largest coordinate
  std::size_t sloped = 0;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const RegionEdge& e = edges_[i];
    if (!finite(e)) {
      loose_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    min_y = std::min({min_y, e.start.y, e.end.y});
    max_y = std::max({max_y, e.start.y, e.end.y});
    largest = std::max({largest, std::abs(e.start.x), std::abs(e.start.y), std::abs(e.end.x), std::abs(e.end.y)});
    if (e.start.y != e.end.y) ++sloped;
  }
  if (!(min_y < max_y)) {
    // No edge spans any y: none is ever crossed.
    min_y_ = max_y_ = 0.0;
    end_starts_.assign(2, 0);
    node_starts_.assign(3, 0);
    wide_starts_.assign(3, 0);
    return;
  }
  min_y_ = min_y;
  max_y_ = max_y;
  const double span = max_y - min_y;
  slack_ = 64.0 * rounding * largest;
  // About four edge ends a row.
  rows_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(sloped / 2, 1, std::size_t{1} << 20));
  per_row_ = static_cast<double>(rows_) / span;
  if (!std::isfinite(per_row_) || !(per_row_ > 0.0)) {
    rows_ = 1;
    per_row_ = 0.0;
  }
  leaves_ = 1;
  levels_ = 1;
  while (leaves_ < rows_) {
    leaves_ <<= fan_bits;
    ++levels_;
  }
  level_starts_.assign(levels_ + 1, 0);
  for (std::uint32_t level = 0; level < levels_; ++level) {
    level_starts_[level + 1] = level_starts_[level] + (leaves_ >> (fan_bits * level));
  }
  const std::uint32_t nodes = level_starts_[levels_];

  // The ends' rows, and the tree nodes covering the rows between them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;  // (row, edge)
  struct Filed {
    std::uint32_t node;
    std::uint32_t edge;
    std::uint32_t level;
  };
  std::vector<Filed> filed;
  ends.reserve(2 * sloped);
  filed.reserve(4 * sloped);
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const RegionEdge& e = edges_[i];
    if (!finite(e) || e.start.y == e.end.y) continue;
    const auto edge = static_cast<std::uint32_t>(i);
    const std::uint32_t first = row_of(std::min(e.start.y, e.end.y));
    const std::uint32_t last = row_of(std::max(e.start.y, e.end.y));
    ends.emplace_back(first, edge);
    if (last != first) ends.emplace_back(last, edge);
    // A query in a row strictly between lies strictly above the lower end
    // and below the upper one: row_of is monotone.
    // Level by level, the rows' nodes up to the next whole parent on
    // either side, then their parents.
    constexpr std::uint32_t siblings = (1U << fan_bits) - 1;
    std::uint32_t low = first + 1;
    std::uint32_t high = last;  // one past
    for (std::uint32_t level = 0; low < high; ++level) {
      while (low < high && (low & siblings) != 0) filed.push_back({node_of(level, low++), edge, level});
      while (low < high && (high & siblings) != 0) filed.push_back({node_of(level, --high), edge, level});
      low >>= fan_bits;
      high >>= fan_bits;
    }
  }

  end_starts_.assign(rows_ + 1, 0);
  for (const auto& [row, edge] : ends) ++end_starts_[row + 1];
  for (std::size_t r = 1; r < end_starts_.size(); ++r) end_starts_[r] += end_starts_[r - 1];
  ends_.resize(ends.size());
  {
    std::vector<std::uint32_t> fill(end_starts_.begin(), end_starts_.end() - 1);
    for (const auto& [row, edge] : ends) ends_[fill[row]++] = edge;
  }

  std::vector<std::uint32_t> counts(nodes + 1, 0);
  for (const Filed& f : filed) ++counts[f.node + 1];
  for (std::size_t n = 1; n < counts.size(); ++n) counts[n] += counts[n - 1];
  std::vector<Spanning> all(filed.size());
  {
    std::vector<std::uint32_t> fill(counts.begin(), counts.end() - 1);
    // The y range of a node's rows, widened past the rounding of `row_of`.
    const double slack_y = 16.0 * rounding * (largest + span);
    for (const auto& [node, edge, level] : filed) {
      const std::uint32_t first_row = (node - level_starts_[level]) << (fan_bits * level);
      const std::uint32_t past_row = std::min(first_row + (1U << (fan_bits * level)), rows_);
      const double y0 = min_y_ + static_cast<double>(first_row) / per_row_ - slack_y;
      const double y1 = min_y_ + static_cast<double>(past_row) / per_row_ + slack_y;
      const RegionEdge& e = edges_[edge];
      const RegionPoint d = e.end - e.start;
      const double s0 = std::clamp((y0 - e.start.y) / d.y, 0.0, 1.0);
      const double s1 = std::clamp((y1 - e.start.y) / d.y, 0.0, 1.0);
      const double x0 = e.start.x + s0 * d.x;
      const double x1 = e.start.x + s1 * d.x;
      all[fill[node]++] = {std::min(x0, x1) - slack_, std::max(x0, x1) + slack_, 0.0, edge, 0};
    }
  }

  // Each node's edges by x_low, the wide ones apart.
  node_starts_.assign(nodes + 1, 0);
  wide_starts_.assign(nodes + 1, 0);
  spanning_.reserve(all.size());
  x_lows_.reserve(all.size());
  for (std::uint32_t n = 0; n < nodes; ++n) {
    const auto begin = all.begin() + counts[n];
    const auto end = all.begin() + counts[n + 1];
    double widths = 0.0;
    for (auto s = begin; s != end; ++s) widths += s->x_high - s->x_low;
    const double cutoff = 4.0 * widths / static_cast<double>(std::max<std::ptrdiff_t>(end - begin, 1));
    const std::size_t node_first = spanning_.size();
    for (auto s = begin; s != end; ++s) {
      if (s->x_high - s->x_low > cutoff) {
        wide_.push_back(s->edge);
        continue;
      }
      spanning_.push_back(*s);
    }
    std::sort(spanning_.begin() + static_cast<std::ptrdiff_t>(node_first), spanning_.end(),
              [](const Spanning& a, const Spanning& b) { return a.x_low < b.x_low; });
    double x_high_so_far = -std::numeric_limits<double>::infinity();
    for (std::size_t k = node_first; k < spanning_.size(); ++k) {
      x_high_so_far = std::max(x_high_so_far, spanning_[k].x_high);
      spanning_[k].x_high_so_far = x_high_so_far;
    }
    std::uint32_t after = 0;
    for (std::size_t k = spanning_.size(); k > node_first; --k) {
      after ^= bit_of(spanning_[k - 1].edge);
      spanning_[k - 1].after = after;
    }
    node_starts_[n + 1] = static_cast<std::uint32_t>(spanning_.size());
    for (std::size_t k = node_first; k < spanning_.size(); ++k) x_lows_.push_back(spanning_[k].x_low);
    wide_starts_[n + 1] = static_cast<std::uint32_t>(wide_.size());
  }
}

// Edges whose x range over the node's rows lies past [left, right] on the
// right are crossed by a point of the node's rows with x in that window, on
// the left not; those between, and the node's wide ones, are tested.
template <typename Test>
std::uint32_t EvenOddIndex::walk_node(std::uint32_t node, double left, double right, const Test& test) const {
  for (std::uint32_t k = wide_starts_[node]; k < wide_starts_[node + 1]; ++k) test(wide_[k]);
  const Spanning* first = spanning_.data() + node_starts_[node];
  const Spanning* past = spanning_.data() + node_starts_[node + 1];
  if (first == past) return 0;
  const Spanning* crossed =
      first + first_above(x_lows_.data() + node_starts_[node], static_cast<std::uint32_t>(past - first), right);
  for (const Spanning* s = crossed; s != first;) {
    --s;
    if (s->x_high_so_far < left) break;
    if (s->x_high >= left) test(s->edge);
  }
  return crossed != past ? crossed->after : 0U;
}

// The window of x a query's x stands for, widened past the rounding of the
// test; every x for one that is not finite, so that every edge is tested.
std::pair<double, double> EvenOddIndex::window(double low_x, double high_x) const {
  if (!std::isfinite(low_x) || !std::isfinite(high_x)) {
    return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  }
  const double reach = slack_ + 16.0 * rounding * std::max(std::abs(low_x), std::abs(high_x));
  return {low_x - reach, high_x + reach};
}

std::uint32_t EvenOddIndex::parities(RegionPoint point) const {
  if (!filed_) return scanned(point);
  std::uint32_t inside = 0;
  const auto test = [&](std::uint32_t i) __attribute__((always_inline)) {
    inside ^= bit_of(i) & (0U - crosses(edges_[i].start, edges_[i].end, point.x, point.y));
  };
  for (const std::uint32_t i : loose_) test(i);
  // Every finite edge's y range lies in [min_y_, max_y_].
  if (!(point.y >= min_y_ && point.y < max_y_)) return inside;
  const std::uint32_t row = row_of(point.y);
  for (std::uint32_t k = end_starts_[row]; k < end_starts_[row + 1]; ++k) test(ends_[k]);
  const auto [left, right] = window(point.x, point.x);
  for (std::uint32_t level = 0; level < levels_; ++level) {
    inside ^= walk_node(node_of(level, row >> (fan_bits * level)), left, right, test);
  }
  return inside;
}

// Two points share the walk where their rows' paths up the tree meet: an
// edge there past both on the right is crossed for both, past both on the
// left for neither, and only the others are tested, for each point. Below
// the meeting, each point walks its own path.
EvenOddIndex::Pair EvenOddIndex::parities(RegionPoint p, RegionPoint q) const {
  if (!filed_) return {scanned(p), scanned(q)};
  const bool in_range = p.y >= min_y_ && p.y < max_y_ && q.y >= min_y_ && q.y < max_y_;
  if (!in_range || !std::isfinite(p.x) || !std::isfinite(q.x)) return {parities(p), parities(q)};
  Pair inside{0, 0};
  const auto test_p = [&](std::uint32_t i) __attribute__((always_inline)) {
    inside.p ^= bit_of(i) & (0U - crosses(edges_[i].start, edges_[i].end, p.x, p.y));
  };
  const auto test_q = [&](std::uint32_t i) __attribute__((always_inline)) {
    inside.q ^= bit_of(i) & (0U - crosses(edges_[i].start, edges_[i].end, q.x, q.y));
  };
  const auto test = [&](std::uint32_t i) __attribute__((always_inline)) {
    const std::uint32_t bit = bit_of(i);
    const RegionEdge& e = edges_[i];
    inside.p ^= bit & (0U - crosses(e.start, e.end, p.x, p.y));
    inside.q ^= bit & (0U - crosses(e.start, e.end, q.x, q.y));
  };
  for (const std::uint32_t i : loose_) test(i);
  const std::uint32_t row_p = row_of(p.y);
  const std::uint32_t row_q = row_of(q.y);
  std::uint32_t level = 0;
  if (row_p == row_q) {
    for (std::uint32_t k = end_starts_[row_p]; k < end_starts_[row_p + 1]; ++k) test(ends_[k]);
  } else {
    for (std::uint32_t k = end_starts_[row_p]; k < end_starts_[row_p + 1]; ++k) test_p(ends_[k]);
    for (std::uint32_t k = end_starts_[row_q]; k < end_starts_[row_q + 1]; ++k) test_q(ends_[k]);
    const auto [left_p, right_p] = window(p.x, p.x);
    const auto [left_q, right_q] = window(q.x, q.x);
    for (; (row_p >> (fan_bits * level)) != (row_q >> (fan_bits * level)); ++level) {
      inside.p ^= walk_node(node_of(level, row_p >> (fan_bits * level)), left_p, right_p, test_p);
      inside.q ^= walk_node(node_of(level, row_q >> (fan_bits * level)), left_q, right_q, test_q);
    }
  }
  const auto [left, right] = window(std::min(p.x, q.x), std::max(p.x, q.x));
  for (; level < levels_; ++level) {
    const std::uint32_t crossed = walk_node(node_of(level, row_p >> (fan_bits * level)), left, right, test);
    inside.p ^= crossed;
    inside.q ^= crossed;
  }
  return inside;
}

}  // namespace florn::domain::internal
