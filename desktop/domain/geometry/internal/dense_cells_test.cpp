// The lookup grid's window: an entry added at a point inside the window is
// visited, wherever the cell borders fall, for points past the box and for
// NaN as well.

#include "domain/geometry/internal/dense_cells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace florn::domain::internal {
namespace FLORN_UNIT {

std::vector<std::uint32_t> visited(const DenseCells& cells, RegionPoint p, double half) {
  std::vector<std::uint32_t> out;
  cells.within(p, half, [&](std::uint32_t value) { out.push_back(value); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Cells of 1 over the box 0..10: borders on the whole numbers.
DenseCells unit_cells(const std::vector<RegionPoint>& points) {
  DenseCells::Box box;
  box.include({0, 0});
  box.include({10, 10});
  DenseCells cells(box, 1.0, 1e6);
  EXPECT_EQ(cells.cell_size(), 1.0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    cells.add(cells.column_of(points[k].x), cells.row_of(points[k].y), static_cast<std::uint32_t>(k));
  }
  cells.finish();
  return cells;
}

TEST(DenseCells, WindowReachesAcrossCellBorders) {
  const double tiny = 1e-12;
  // Points on a border and just either side of it, on both axes.
  const std::vector<RegionPoint> points{{3, 5.5}, {3 - tiny, 5.5}, {3 + tiny, 5.5}, {7.5, 4}, {7.5, 4 - tiny},
                                        {6, 6 - tiny}, {6, 6}};
  const DenseCells cells = unit_cells(points);
  EXPECT_EQ(cells.column_of(3 - tiny) + 1, cells.column_of(3));
  // A query beside the border reaches the points across it, and only
  // reads the cells its window touches.
  EXPECT_EQ(visited(cells, {3 - 0.5 * tiny, 5.5}, tiny), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(visited(cells, {7.5, 4 + 0.5 * tiny}, tiny), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(visited(cells, {6 - 0.5 * tiny, 6 - 0.5 * tiny}, tiny), (std::vector<std::uint32_t>{5, 6}));
  EXPECT_EQ(visited(cells, {8.5, 8.5}, tiny), std::vector<std::uint32_t>{});
  // Without the window the border splits them.
  EXPECT_EQ(visited(cells, {3 - 0.5 * tiny, 5.5}, 0.0), (std::vector<std::uint32_t>{1}));
}

TEST(DenseCells, PointsPastTheBoxAndNaNFallInTheEndCells) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<RegionPoint> points{{-50, 5}, {5, 1e9}, {nan, 2}, {inf, -inf}};
  const DenseCells cells = unit_cells(points);
  EXPECT_EQ(visited(cells, {-40, 5}, 0.5), std::vector<std::uint32_t>{0});
  EXPECT_EQ(visited(cells, {5, 2e9}, 0.5), std::vector<std::uint32_t>{1});
  // NaN lands in the first cell; an infinite window reads every cell.
  EXPECT_EQ(visited(cells, {-1, 2}, 0.5), std::vector<std::uint32_t>{2});
  EXPECT_EQ(visited(cells, {20, -5}, 0.5), std::vector<std::uint32_t>{3});
  EXPECT_EQ(visited(cells, {5, 5}, inf), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(DenseCells, CellsAreVisitedRowByRowEachInTheOrderOfAdding) {
  // Added interleaved across the first two cells of the first row and the
  // grid's last cell (which also holds the points past the box).
  const std::vector<RegionPoint> points{{10, 10}, {0.5, 0.5}, {1.5, 0.5}, {0.2, 0.7}, {10, 10.5},
                                        {1.2, 0.1}, {0.9, 0.9}, {12, 11}};
  const DenseCells cells = unit_cells(points);
  std::vector<std::uint32_t> order;
  cells.within({1, 0.5}, 0.5, [&](std::uint32_t value) { order.push_back(value); });
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 6, 2, 5}));
  order.clear();
  cells.within({10, 10}, 0.25, [&](std::uint32_t value) { order.push_back(value); });
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 4, 7}));
}

TEST(DenseCells, CellsWidenToStayWithinTheLimit) {
  DenseCells::Box box;
  box.include({0, 0});
  box.include({100, 100});
  const DenseCells cells(box, 1.0, 64.0);
  EXPECT_GT(cells.cell_size(), 1.0);
  EXPECT_LE(std::pow(std::ceil(100.0 / cells.cell_size()) + 1.0, 2.0), 64.0);
  // No point in the box, or no usable size: one cell of infinite size.
  EXPECT_EQ(DenseCells(DenseCells::Box{}, 1.0, 64.0).cell_size(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(DenseCells(box, 0.0, 64.0).cell_size(), std::numeric_limits<double>::infinity());
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain::internal
