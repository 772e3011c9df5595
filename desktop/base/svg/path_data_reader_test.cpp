/*
 * Feeds whole path strings to the reader and compares the items that come out. read_all() calls
 * next() until it gives none or an error, so the items read before an error stay available beside
 * its message. Whole-number paths are compared exactly, while points computed through the arc's
 * trigonometry get a tolerance.
 */
#include "base/svg/path_data_reader.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base::svg {
namespace FLORN_UNIT {

using Kind = PathItem::Kind;

struct Read {
  std::vector<PathItem> items;
  std::string error;
};

Read read_all(std::string_view text) {
  PathDataReader reader(text);
  Read read;
  while (auto item = reader.next()) {
    // Two layers are opened here: the optional says whether anything came, the result inside it
    // whether that is an item or an error.
    if (!*item) {
      read.error = item->error().message();
      break;
    }
    read.items.push_back(**item);
  }
  return read;
}

TEST(PathDataReader, SimplifiesCommandsToAbsoluteItems) {
  // "l-1-1" needs no separator, since the second sign starts a new number. The final T reflects
  // (11, 11) about (13, 13), giving the control point (15, 15).
  const Read read = read_all("m10 20 h5 v5 H0 l-1-1 z l 1 1 M0,0 c1 1 2 2 3 3 s4 4 5 5 q1 1 2 2 t3 3 T6 0");
  ASSERT_EQ(read.error, "");
  const std::vector<PathItem> expected = {
      {Kind::Move, {10, 20}},
      {Kind::Line, {15, 20}},
      {Kind::Line, {15, 25}},
      {Kind::Line, {0, 25}},
      {Kind::Line, {-1, 24}},
      {Kind::Close, {}},
      // A line after a close starts at the closed subpath's start.
      {Kind::Move, {10, 20}},
      {Kind::Line, {11, 21}},
      {Kind::Move, {0, 0}},
      {Kind::Cubic, {1, 1, 2, 2, 3, 3}},
      // Reflected second control point (2, 2) about (3, 3).
      {Kind::Cubic, {4, 4, 7, 7, 8, 8}},
      {Kind::Quadratic, {9, 9, 10, 10}},
      {Kind::Quadratic, {11, 11, 13, 13}},
      {Kind::Quadratic, {15, 15, 6, 0}},
  };
  EXPECT_EQ(read.items, expected);
}

TEST(PathDataReader, RepeatedMoveParametersAreLines) {
  const Read read = read_all("M0 0 10 0 10 10");
  EXPECT_EQ(read.items, (std::vector<PathItem>{{Kind::Move, {0, 0}}, {Kind::Line, {10, 0}}, {Kind::Line, {10, 10}}}));
}

TEST(PathDataReader, ArcsBecomeQuarterCubicsEndingExactly) {
  // A half circle of radius 10 from (10, 0) to (-10, 0): two quarter pieces.
  const Read read = read_all("M10 0 A10 10 0 1 0 -10 0");
  ASSERT_EQ(read.items.size(), 3u);
  const PathItem& first = read.items[1];
  ASSERT_EQ(first.kind, Kind::Cubic);
  constexpr double kTolerance = 1e-9;
  // Counter-clockwise in SVG's y-down space passes through (0, -10).
  EXPECT_NEAR(first.values[4], 0.0, kTolerance);
  EXPECT_NEAR(first.values[5], -10.0, kTolerance);
  // The first control point lies straight above the start (10, 0), at the quarter-turn distance
  // times the radius.
  EXPECT_NEAR(first.values[1], -10.0 * 4.0 / 3.0 * std::tan(M_PI / 8.0), kTolerance);
  // Exact, unlike the checks above, because the last piece copies the end point from the path
  // data.
  EXPECT_EQ(read.items[2].values[4], -10.0);
  EXPECT_EQ(read.items[2].values[5], 0.0);
}

TEST(PathDataReader, ArcRadiiTooSmallAreScaledUpAndZeroRadiiDrawLines) {
  // Radius 1 cannot reach 20 away: it grows to 10 and gives a half circle.
  const Read small = read_all("M0 0 a1 1 0 0 1 20 0");
  ASSERT_EQ(small.items.size(), 3u);
  EXPECT_NEAR(small.items[1].values[5], -10.0, 1e-9);
  EXPECT_EQ(read_all("M0 0 A0 5 0 0 1 7 8").items[1], (PathItem{Kind::Line, {7, 8}}));
  // An arc to its own start adds nothing, so only the move remains.
  EXPECT_EQ(read_all("M1 1 A5 5 0 0 1 1 1").items.size(), 1u);
}

TEST(PathDataReader, FlagsMayRunTogether) {
  // After the angle 0, "1110" splits into large = 1, sweep = 1 and x = 10.
  const Read read = read_all("M0 0a5 5 0 1110 0");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.items.back().values[4], 10.0);
}

TEST(PathDataReader, ErrorsComeAfterTheItemsBeforeThem) {
  struct Case {
    std::string text;
    std::size_t items;
    std::string error;
  };
  // Positions count from one: the X in "M0 0 X" has index 5 and is reported as 6. In the first
  // case the line has its x but no y, so no line item comes out.
  const std::vector<Case> cases = {
      {"M0 0 L10", 1, "unexpected end of data"},
      {"M0 0 X", 1, "invalid command at position 6"},
      {"M0 0 A1 1 0 2 0 3 3", 1, "invalid flag at position 13"},
      {"10 10", 0, "invalid command at position 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read read = read_all(c.text);
    EXPECT_EQ(read.items.size(), c.items);
    EXPECT_EQ(read.error, c.error);
  }
}

}  // namespace
}  // namespace florn::base::svg
