#include "domain/geometry/arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <numbers>
#include <vector>

#include "base/math/float_ops.hpp"
#include "domain/geometry/internal/edge_crossings.hpp"

namespace florn::domain::region {
namespace {

// ---------------------------------------------------------------------------
// Scale

struct Box {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  void include(RegionPoint p) {
    min_x = base::min_ignoring_nan(min_x, p.x);
    min_y = base::min_ignoring_nan(min_y, p.y);
    max_x = base::max_ignoring_nan(max_x, p.x);
    max_y = base::max_ignoring_nan(max_y, p.y);
  }
  bool is_empty() const { return !(min_x <= max_x) || !(min_y <= max_y); }
  double diagonal() const {
    if (is_empty()) return 0.0;
    return RegionPoint{max_x - min_x, max_y - min_y}.length();
  }
};

// How far apart two points may be and still count as one.
struct Scale {
  double extent = 1.0;  // S: the diagonal of the edges' box, at least 1
  double epsilon = 1e-9;
  RegionPoint origin;
};

Scale scale_of(std::span<const RegionEdge> edges) {
  Box box;
  for (const RegionEdge& edge : edges) {
    box.include(edge.start);
    box.include(edge.end);
  }
  Scale scale;
  scale.extent = base::max_ignoring_nan(box.diagonal(), 1.0);
  scale.epsilon = 1e-9 * scale.extent;
  if (!box.is_empty()) scale.origin = {box.min_x, box.min_y};
  return scale;
}

bool within(RegionPoint a, RegionPoint b, double epsilon) { return a.distance(b) <= epsilon; }

// A square grid of cells over the arrangement's extent, keyed for a hash
// map. Coordinates past the edges, and non-finite ones, are clamped to
// `margin` cells beyond them, so every point lands in some cell.
class GridCells {
 public:
  struct Cell {
    std::int64_t x;
    std::int64_t y;
  };

  GridCells(const Scale& scale, double cells_per_side, double margin)
      : origin_(scale.origin), cell_(scale.extent / cells_per_side), margin_(margin),
        last_(cells_per_side + margin) {}

  double cell_size() const { return cell_; }
  Cell cell_of(RegionPoint p) const { return {axis_cell(p.x, origin_.x), axis_cell(p.y, origin_.y)}; }
  static std::uint64_t key(Cell cell) {
    return (static_cast<std::uint64_t>(cell.x + 8) << 32) | static_cast<std::uint64_t>(cell.y + 8);
  }

 private:
  std::int64_t axis_cell(double coordinate, double origin) const {
    double index = std::floor((coordinate - origin) / cell_);
    if (!(index >= -margin_)) index = -margin_;
    if (index > last_) index = last_;
    return static_cast<std::int64_t>(index);
  }

  RegionPoint origin_;
  double cell_;
  double margin_;
  double last_;
};

// The lists filed under grid cells. Open addressing with a multiplicative
// hash: the cell keys are dense in both halves, which a remainder-based
// table walks slowly, and queries mostly ask for empty cells.
class CellTable {
 public:
  CellTable() : slots_(64, empty_slot) {}

  std::vector<std::uint32_t>& at(std::uint64_t key) {
    std::size_t slot = find(key);
    if (slots_[slot].key != empty_key) return lists_[slots_[slot].list];
    if (2 * (lists_.size() + 1) > slots_.size()) {
      grow();
      slot = find(key);
    }
    slots_[slot] = Slot{key, static_cast<std::uint32_t>(lists_.size())};
    return lists_.emplace_back();
  }

  // The list filed under `key`, or nothing.
  const std::vector<std::uint32_t>* get(std::uint64_t key) const {
    const Slot& slot = slots_[find(key)];
    return slot.key == empty_key ? nullptr : &lists_[slot.list];
  }

 private:
  // Cell keys are built from small offsets, so all ones is never one.
  static constexpr std::uint64_t empty_key = ~std::uint64_t{0};
  struct Slot {
    std::uint64_t key;
    std::uint32_t list;
  };
  static constexpr Slot empty_slot{empty_key, 0};

  std::size_t find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    while (slots_[slot].key != empty_key && slots_[slot].key != key) slot = (slot + 1) & mask;
    return slot;
  }

  void grow() {
    std::vector<Slot> old(2 * slots_.size(), empty_slot);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.key != empty_key) slots_[find(slot.key)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::vector<std::uint32_t>> lists_;
};

// ---------------------------------------------------------------------------
// Point lookup
//
// Finds the points within ε of a query without scanning them all. Cells are
// far wider than ε, so the query's cell and its eight neighbours hold every
// candidate; answers come in ascending index order, as a full scan would.

class PointGrid {
 public:
  explicit PointGrid(const Scale& scale) : grid_(scale, 4096.0, 2.0) {}

  void insert(RegionPoint point, std::uint32_t index) {
    cells_.at(GridCells::key(grid_.cell_of(point))).push_back(index);
  }

  // Indexes inserted at points in the query's neighbourhood (a superset of
  // those within ε), ascending.
  void near(RegionPoint point, std::vector<std::uint32_t>& out) const {
    out.clear();
    const GridCells::Cell centre = grid_.cell_of(point);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const std::vector<std::uint32_t>* found = cells_.get(GridCells::key({centre.x + dx, centre.y + dy}));
        if (found == nullptr) continue;
        out.insert(out.end(), found->begin(), found->end());
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  GridCells grid_;
  CellTable cells_;
};

// ---------------------------------------------------------------------------
// Splitting

// Cuts every edge at its crossings; pieces no longer than ε are merged into
// their neighbours. False when there would be too many pieces.
bool split(std::span<const RegionEdge> edges, std::vector<std::vector<double>>& params,
           double epsilon, std::vector<RegionEdge>& pieces) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const RegionEdge& edge = edges[i];
    std::vector<double>& at = params[i];
    at.push_back(0.0);
    at.push_back(1.0);
    std::sort(at.begin(), at.end());
    double last_param = 0.0;
    RegionPoint last_point = edge.start;
    for (const double param : at) {
      if (param <= last_param) continue;
      const RegionPoint point =
          param >= 1.0 ? edge.end : edge.start + param * (edge.end - edge.start);
      if (!(point.distance(last_point) > epsilon)) continue;
      pieces.push_back({last_point, point});
      if (pieces.size() > static_cast<std::size_t>(piece_limit)) return false;
      last_param = param;
      last_point = point;
    }
  }
  return true;
}

// Drops every piece that repeats an earlier kept one, in either direction.
std::vector<RegionEdge> without_duplicates(const std::vector<RegionEdge>& pieces,
                                           const Scale& scale) {
  const double epsilon = scale.epsilon;
  std::vector<RegionEdge> kept;
  PointGrid ends(scale);
  std::vector<std::uint32_t> near;
  for (const RegionEdge& piece : pieces) {
    // Any kept duplicate has an end point within ε of this piece's start.
    ends.near(piece.start, near);
    const bool repeated = std::any_of(near.begin(), near.end(), [&](std::uint32_t k) {
      const RegionEdge& other = kept[k];
      return (within(other.start, piece.start, epsilon) && within(other.end, piece.end, epsilon)) ||
             (within(other.start, piece.end, epsilon) && within(other.end, piece.start, epsilon));
    });
    if (repeated) continue;
    const auto index = static_cast<std::uint32_t>(kept.size());
    kept.push_back(piece);
    ends.insert(piece.start, index);
    ends.insert(piece.end, index);
  }
  return kept;
}

// ---------------------------------------------------------------------------
// Classification

double distance_to_segment(RegionPoint p, const RegionEdge& segment) {
  const RegionPoint v = segment.end - segment.start;
  const double length_squared = v.dot(v);
  if (length_squared == 0.0) return p.distance(segment.start);
  const double t = std::clamp((p - segment.start).dot(v) / length_squared, 0.0, 1.0);
  return p.distance(segment.start + t * v);
}

// Finds the pieces near a point without scanning them all; a cell is wider
// than twice the largest classification offset. Each piece is
// filed in the cells of sample points along it, at most half a cell apart,
// so a piece within one cell's width of a query has a sample within 1.25
// cells of it: the query's cell and two rings of cells around it hold it.
class PieceGrid {
 public:
  PieceGrid(const std::vector<RegionEdge>& pieces, const Scale& scale) : grid_(scale, 1024.0, 4.0) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const RegionEdge& piece = pieces[k];
      const double samples = std::ceil(piece.start.distance(piece.end) / (0.5 * grid_.cell_size()));
      const auto steps = static_cast<std::uint64_t>(std::clamp(samples, 1.0, 1e9));
      std::uint64_t last_key = ~std::uint64_t{0};
      for (std::uint64_t i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(steps);
        const std::uint64_t cell = GridCells::key(grid_.cell_of(piece.start + t * (piece.end - piece.start)));
        if (cell == last_key) continue;
        last_key = cell;
        cells_.at(cell).push_back(static_cast<std::uint32_t>(k));
      }
    }
  }

  template <typename Visit>
  void visit_near(RegionPoint point, Visit visit) const {
    const GridCells::Cell centre = grid_.cell_of(point);
    for (std::int64_t dx = -2; dx <= 2; ++dx) {
      for (std::int64_t dy = -2; dy <= 2; ++dy) {
        const std::vector<std::uint32_t>* found = cells_.get(GridCells::key({centre.x + dx, centre.y + dy}));
        if (found == nullptr) continue;
        for (const std::uint32_t k : *found) visit(k);
      }
    }
  }

 private:
  GridCells grid_;
  CellTable cells_;
};

// The pieces that separate inside from outside, each turned so that the
// inside lies on its left.
std::vector<RegionEdge> boundary(const std::vector<RegionEdge>& pieces, const Scale& scale,
                                 const InsideTest& inside) {
  const double largest_offset = 1e-4 * scale.extent;
  const double smallest_offset = 1e-12 * scale.extent;
  // Only pieces nearer than twice the largest offset can shrink it, and
  // the grid finds every piece that near.
  const PieceGrid grid(pieces, scale);

  std::vector<RegionEdge> edges;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const RegionEdge& piece = pieces[k];
    const RegionPoint along = piece.end - piece.start;
    if (along.x == 0.0 && along.y == 0.0) continue;
    const RegionPoint mid = 0.5 * (piece.start + piece.end);
    const RegionPoint u = normalize_or_zero(along);

    double nearest = 2.0 * largest_offset;
    grid.visit_near(mid, [&](std::uint32_t other) {
      if (other == k) return;
      nearest = base::min_ignoring_nan(nearest, distance_to_segment(mid, pieces[other]));
    });
    const double offset =
        base::max_ignoring_nan(std::min(largest_offset, 0.5 * nearest), smallest_offset);
    const RegionPoint normal{-u.y, u.x};
    const bool left = inside(mid + offset * normal);
    const bool right = inside(mid - offset * normal);
    if (left == right) continue;
    edges.push_back(left ? piece : RegionEdge{piece.end, piece.start});
  }
  return edges;
}

// ---------------------------------------------------------------------------
// Rings

// The turn from direction `w0` onto `w`, in (0, 2π]: the sharpest left turn
// is largest, a straight continuation π, a reversal 2π.
double turn(RegionPoint w0, RegionPoint w) {
  double angle = std::atan2(-w0.cross(w), -w0.dot(w));
  if (angle <= 0.0) angle += 2.0 * std::numbers::pi;
  return angle;
}

std::vector<Ring> trace(const std::vector<RegionEdge>& edges, const Scale& scale) {
  const double epsilon = scale.epsilon;
  PointGrid starts(scale);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    starts.insert(edges[k].start, static_cast<std::uint32_t>(k));
  }
  std::vector<bool> used(edges.size(), false);
  std::vector<std::uint32_t> near;
  std::vector<Ring> rings;
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Ring ring{edges[first].start};
    std::size_t current = first;
    while (true) {
      const RegionPoint end = edges[current].end;
      if (within(end, ring.front(), epsilon)) {
        if (ring.size() > 2) rings.push_back(std::move(ring));
        break;
      }
      ring.push_back(end);
      const RegionPoint w0 = normalize_or_zero(end - edges[current].start);
      std::optional<std::size_t> next;
      double next_turn = 0.0;
      starts.near(end, near);
      for (const std::uint32_t k : near) {
        if (used[k] || !within(edges[k].start, end, epsilon)) continue;
        const double angle = turn(w0, normalize_or_zero(edges[k].end - edges[k].start));
        if (next && !(angle > next_turn)) continue;
        next = k;
        next_turn = angle;
      }
      if (!next) break;  // an open chain: no ring
      used[*next] = true;
      current = *next;
    }
  }
  return rings;
}

// Drops the points that lie within ε of the line through their neighbours,
// judged on the ring as traced.
Ring simplified(const Ring& ring, double epsilon) {
  const std::size_t n = ring.size();
  Ring kept;
  for (std::size_t i = 0; i < n; ++i) {
    const RegionPoint prev = ring[(i + n - 1) % n];
    const RegionPoint next = ring[(i + 1) % n];
    const RegionPoint chord = next - prev;
    const double distance =
        std::abs(chord.cross(ring[i] - prev)) / std::max(chord.length(), epsilon);
    if (distance <= epsilon) continue;
    kept.push_back(ring[i]);
  }
  return kept;
}

}  // namespace

base::Result<Region, RegionError> arrangement(std::span<const RegionEdge> edges,
                                              const InsideTest& inside) {
  const Scale scale = scale_of(edges);

  std::vector<RegionEdge> kept_edges;
  for (const RegionEdge& edge : edges) {
    if (edge.start.distance(edge.end) <= scale.epsilon) continue;
    kept_edges.push_back(edge);
  }
  if (kept_edges.size() > static_cast<std::size_t>(RegionError::edge_limit)) {
    return std::unexpected(RegionError::Kind::TooManyEdges);
  }

  std::vector<std::vector<double>> params = domain::internal::edge_crossings(kept_edges, scale.epsilon);
  std::vector<RegionEdge> pieces;
  if (!split(kept_edges, params, scale.epsilon, pieces)) {
    return std::unexpected(RegionError::Kind::TooManyEdges);
  }
  pieces = without_duplicates(pieces, scale);

  Region region;
  for (const Ring& ring : trace(boundary(pieces, scale, inside), scale)) {
    Ring kept = simplified(ring, scale.epsilon);
    if (kept.size() >= 3) region.rings.push_back(std::move(kept));
  }
  if (region.rings.empty()) return std::unexpected(RegionError::Kind::EmptyRegion);
  return region;
}

}  // namespace florn::domain::region
