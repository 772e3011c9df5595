#pragma once
// `DenseCells`: the grid behind the arrangement's point and piece lookups.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "domain/geometry/region_point.hpp"

namespace florn::domain::internal {

// A grid of square cells over a box, every cell's entries in one flat
// array, row by row, each cell's in the order they were added: a lookup of
// the cells under a window reads one stretch of the array a row. Cells are
// made wider while there would be more than `most` of them. Coordinates
// past the box, and NaN, fall in its end cells; every step of finding a
// cell is monotone in the coordinate, so the cells under a window hold
// every entry added at a point inside it.
class DenseCells {
 public:
  // The box of the finite points included.
  struct Box {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();

    void include(RegionPoint p) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  };

  // One cell of infinite size when `cell` is not a positive finite number
  // or the box holds no point.
  DenseCells(const Box& box, double cell, double most) {
    const double spread_x = box.max_x - box.min_x;
    const double spread_y = box.max_y - box.min_y;
    columns_ = {box.min_x, 0.0, 1};
    rows_ = {box.min_y, 0.0, 1};
    cell_ = std::numeric_limits<double>::infinity();
    if (cell > 0.0 && std::isfinite(cell) && spread_x >= 0.0 && spread_y >= 0.0 && std::isfinite(spread_x) &&
        std::isfinite(spread_y)) {
      while (true) {
        const double across = std::ceil(spread_x / cell) + 1.0;
        const double down = std::ceil(spread_y / cell) + 1.0;
        if (across * down <= most) {
          columns_ = {box.min_x, 1.0 / cell, static_cast<std::int64_t>(across)};
          rows_ = {box.min_y, 1.0 / cell, static_cast<std::int64_t>(down)};
          cell_ = cell;
          break;
        }
        cell *= 1.5;
      }
    }
  }

  double cell_size() const { return cell_; }
  std::int64_t column_of(double x) const { return columns_.cell(x); }
  std::int64_t row_of(double y) const { return rows_.cell(y); }

  void reserve(std::size_t entries) { filed_.reserve(entries); }
  void add(std::int64_t column, std::int64_t row, std::uint32_t value) {
    filed_.push_back({static_cast<std::uint32_t>(row * columns_.count + column), value});
  }
  // After the last add.
  void finish() {
    // Each cell's end first, then its entries put from the end down, the
    // last added first, which leaves each start at its cell's first entry.
    const auto cells = static_cast<std::size_t>(columns_.count * rows_.count);
    starts_.assign(cells + 1, 0);
    for (const Filed& f : filed_) ++starts_[f.cell];
    for (std::size_t c = 1; c < cells; ++c) starts_[c] += starts_[c - 1];
    starts_[cells] = static_cast<std::uint32_t>(filed_.size());
    entries_.resize(filed_.size());
    for (std::size_t f = filed_.size(); f > 0; --f) entries_[--starts_[filed_[f - 1].cell]] = filed_[f - 1].value;
    filed_ = {};
  }

  // Calls `visit(value)` for every entry in the cells under the window
  // `p` ± `half` on both axes, row by row.
  template <typename Visit>
  void within(RegionPoint p, double half, Visit visit) const {
    const std::int64_t first_column = column_of(p.x - half);
    const std::int64_t last_column = column_of(p.x + half);
    const std::int64_t last_row = row_of(p.y + half);
    for (std::int64_t row = row_of(p.y - half); row <= last_row; ++row) {
      const auto first = static_cast<std::size_t>(row * columns_.count + first_column);
      const auto end = static_cast<std::size_t>(row * columns_.count + last_column) + 1;
      for (std::uint32_t e = starts_[first]; e < starts_[end]; ++e) visit(entries_[e]);
    }
  }

 private:
  // One axis: cells of 1 / `per_cell` from `origin`, `count` of them.
  struct Axis {
    Axis(double origin_, double per_cell_, std::int64_t count_)
        : origin(origin_), per_cell(per_cell_), count(count_), last(static_cast<double>(count_ - 1)) {}

    double origin;
    double per_cell;
    std::int64_t count;
    double last;  // count − 1

    std::int64_t cell(double coordinate) const {
      const double index = (coordinate - origin) * per_cell;
      if (!(index > 0.0)) return 0;
      if (index >= last) return count - 1;
      return static_cast<std::int64_t>(index);
    }
  };
  struct Filed {
    std::uint32_t cell;
    std::uint32_t value;
  };

  Axis columns_{0.0, 0.0, 1};
  Axis rows_{0.0, 0.0, 1};
  double cell_;
  std::vector<Filed> filed_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> entries_;
};

}  // namespace florn::domain::internal
