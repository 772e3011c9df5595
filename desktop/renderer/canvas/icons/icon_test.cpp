/*
 * Checks the icon chain from the built-in table through name lookup and the SVG reader to the
 * scaled path payload. The table tests cover every entry, then a few real icons and small
 * handwritten markup pin the geometry that the reader must produce. Coordinates are in the 24-unit
 * box until the last test scales them. Subpaths made of plain lines are mostly compared exactly,
 * while results of arcs and uneven scaling go through `expect_near`.
 */
#include "renderer/canvas/icons/icon.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/canvas/icons/icon_table.hpp"

namespace florn::renderer::icons {
namespace FLORN_UNIT {

using domain::Segment;
using domain::Subpath;

// Absorbs float rounding in arcs and scaling; it is tiny against a box of 24 units.
constexpr float kTolerance = 1e-4F;

base::Vec2 end_of(const Segment& segment) { return segment.to(); }

// The line subpath from `a` to `b`, open.
Subpath line(base::Vec2 a, base::Vec2 b) { return Subpath{a, {Segment{Segment::Line{b}}}, false}; }

// Checks the axes separately, and a failure on either one prints the whole point.
void expect_near(base::Vec2 actual, base::Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << "x of (" << actual.x << ", " << actual.y << ")";
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

// The corner radius of a rect subpath read back from its first arc: the
// distance from the start to the first horizontal line's end along x.
float corner_radius(const Subpath& rect, float x, float width) {
  // For the `square` icon, x 3 and width 18 put the right edge at 21; the top line ends at 19, so
  // the radius is 2. This holds only for a rect whose first segment is the top edge drawn left to
  // right, and the subpath must have a segment.
  return (x + width) - end_of(rect.segments.front()).x;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(IconTable, HoldsTheWholeSetSortedByName) {
  const auto table = icon_table();
  // An assertion rather than an expectation, because `front` and `back` below need a table that is
  // not empty. The exact count makes any change of the icon set show up here.
  ASSERT_EQ(table.size(), 1903U);
  EXPECT_EQ(table.front().name, "a-arrow-down");
  EXPECT_EQ(table.back().name, "zoom-out");
  std::size_t longest = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    longest = std::max(longest, table[i].markup.size());
    if (i > 0) {
      // Strictly less, so a duplicate name fails as well as a misplaced one.
      EXPECT_LT(table[i - 1].name, table[i].name) << table[i].name;
    }
  }
  // The generator's length limit is the same 808 bytes, so the longest entry sits exactly on it.
  EXPECT_EQ(longest, 808U);
  // Every icon reads into at least one subpath.
  for (const auto& entry : table) EXPECT_TRUE(icon(entry.name).has_value()) << entry.name;
}

TEST(IconLookup, OnlyAnExactNameMatches) {
  struct Case {
    std::string name;
    bool found;
  };
  // Near misses guard the lookup: `circl` and `zoom-outt` would pass a prefix match in one
  // direction or the other. The empty name sorts before the first entry and `zoom-outt` after the
  // last, so the search also meets both ends of the table.
  const std::vector<Case> cases = {
      {"circle", true},          {"Circle", false},         {" circle", false},
      {"circle ", false},        {"circl", false},          {"", false},
      {"a-arrow-down", true},    {"zoom-out", true},        {"zoom-outt", false},
      {"eye", true},             {"eye-off", true},         {"lock-open", true},
      {"chevron-down", true},    {"chevron-right", true},   {"zoom-in", true},
      {"pipette", true},         {"message-square", true},  {"battery-full", true},
      {"mouse-pointer-2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markup(c.name).has_value(), c.found);
    EXPECT_EQ(icon(c.name).has_value(), c.found);
  }
}

TEST(IconReader, TellingIcons) {
  const auto x = icon("x");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->subpaths, (std::vector<Subpath>{line({18, 6}, {6, 18}), line({6, 6}, {18, 18})}));

  const auto circle = icon("circle");
  ASSERT_TRUE(circle);
  ASSERT_EQ(circle->subpaths.size(), 1U);
  const Subpath& ring = circle->subpaths.front();
  EXPECT_TRUE(ring.closed);
  expect_near(ring.start, {2, 12});
  ASSERT_GE(ring.segments.size(), 2U);
  // The number of curves is left open. Each one must be a cubic that ends at distance 10 from the
  // centre (12, 12); control points are not checked.
  for (const auto& segment : ring.segments) {
    ASSERT_TRUE(std::holds_alternative<Segment::Cubic>(segment.kind));
    const base::Vec2 p = segment.to();
    EXPECT_NEAR(std::hypot(p.x - 12.0F, p.y - 12.0F), 10.0F, kTolerance);
  }
  // The last curve must itself come back to the start, not leave a gap for the closed flag to
  // bridge.
  expect_near(ring.segments.back().to(), {2, 12});

  // The rounded square: radius 2, closed, four lines and four arcs.
  const auto square = icon("square");
  ASSERT_TRUE(square);
  ASSERT_EQ(square->subpaths.size(), 1U);
  EXPECT_TRUE(square->subpaths.front().closed);
  // The outline starts after the top left corner, at x + radius: 3 + 2 = 5, on the top edge y = 3.
  expect_near(square->subpaths.front().start, {5, 3});
  EXPECT_NEAR(corner_radius(square->subpaths.front(), 3, 18), 2.0F, kTolerance);

  // Arc flags without separators ("a1 1 0 00.58.91") read as flags.
  const auto layers = icon("layers-arrow-down");
  ASSERT_TRUE(layers);
  ASSERT_GE(layers->subpaths.size(), 2U);
  const Subpath& arc = layers->subpaths[1];
  expect_near(arc.start, {2, 12});
  // The relative arc moves from (2, 12) by (0.58, 0.91) to (2.58, 12.91), and the drawing after it
  // adds (5.093, 2.316), which gives (7.673, 15.226). Misread flags would shift every later
  // number.
  expect_near(arc.segments.back().to(), {2.58F + 5.093F, 12.91F + 2.316F});

  // Close followed by drawing without a move: the next segment starts at the
  // closed subpath's start ("m19 8 3 8a5 5 0 0 1-6 0zV7").
  const auto scale = icon("scale");
  ASSERT_TRUE(scale);
  bool found = false;
  for (const auto& subpath : scale->subpaths) {
    // Looks for the piece drawn by `V7` alone: open, one segment, from (19, 8) straight up to (19,
    // 7). Searching by shape keeps the test independent of its place in the list.
    if (!subpath.closed && subpath.start == base::Vec2{19, 8} && subpath.segments.size() == 1) {
      expect_near(subpath.segments.front().to(), {19, 7});
      found = true;
    }
  }
  EXPECT_TRUE(found);
  ASSERT_TRUE(icon("calendar-fold"));
}

TEST(IconReader, PathData) {
  // A closed subpath, then an open one from the closed subpath's start.
  EXPECT_EQ(subpaths_from_path_data("M5 5 L10 10 Z L20 20"),
            (std::vector<Subpath>{Subpath{{5, 5}, {Segment{Segment::Line{{10, 10}}}}, true},
                                  line({5, 5}, {20, 20})}));
  // Drawing needs a move before it, and a move alone has no segments, so each of these three texts
  // yields nothing.
  EXPECT_TRUE(subpaths_from_path_data("L10 10").empty());
  EXPECT_TRUE(subpaths_from_path_data("").empty());
  EXPECT_TRUE(subpaths_from_path_data("M1 1").empty());
  // Breaking off after a complete line keeps the line.
  EXPECT_EQ(subpaths_from_path_data("M1 2 L3 4 L5"), (std::vector<Subpath>{line({1, 2}, {3, 4})}));
  // An unknown letter ends the reading like any syntax error; the numbers after it must not become
  // another line.
  EXPECT_EQ(subpaths_from_path_data("M1 2 L3 4 X 9 9"), (std::vector<Subpath>{line({1, 2}, {3, 4})}));
  // Relative and horizontal commands come out absolute.
  EXPECT_EQ(subpaths_from_path_data("m1 1 h4"), (std::vector<Subpath>{line({1, 1}, {5, 1})}));
}

TEST(IconReader, Elements) {
  struct Case {
    std::string name;
    std::string markup;
    std::vector<Subpath> expected;
  };
  // Three lines are enough, since the closed flag supplies the fourth side. A rect with square
  // corners and a polygon must both read as exactly this value.
  const Subpath square10{{0, 0},
                         {Segment{Segment::Line{{10, 0}}}, Segment{Segment::Line{{10, 10}}},
                          Segment{Segment::Line{{0, 10}}}},
                         true};
  // A line or rect with a needed number absent or unreadable yields nothing, rather than taking
  // zero for it. Signs, exponents and a trailing point are part of a number; units and leading
  // spaces are not. A bad radius is different: the rect stays and gets square corners.
  const std::vector<Case> cases = {
      {"line", R"(<line x1="1" y1="2" x2="3" y2="4"/>)", {line({1, 2}, {3, 4})}},
      {"single quotes", R"(<line x1='1' y1='2' x2='3' y2='4'/>)", {line({1, 2}, {3, 4})}},
      {"spaces around =", "<line x1 = \"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", {line({1, 2}, {3, 4})}},
      {"unquoted value", R"(<line x1=1 y1="2" x2="3" y2="4"/>)", {}},
      {"signed numbers", R"(<line x1="+1" y1="-2" x2="3e0" y2="4."/>)", {line({1, -2}, {3, 4})}},
      {"number with unit", R"(<line x1="1px" y1="2" x2="3" y2="4"/>)", {}},
      {"number with space", R"(<line x1=" 1" y1="2" x2="3" y2="4"/>)", {}},
      {"nan with payload", R"x(<line x1="nan(1)" y1="2" x2="3" y2="4"/>)x", {}},
      {"x not found in rx or x1", R"(<rect rx="1" x1="1" y="0" width="10" height="10"/>)", {}},
      {"square rect", R"(<rect x="0" y="0" width="10" height="10"/>)", {square10}},
      {"negative radius", R"(<rect x="0" y="0" width="10" height="10" rx="-2"/>)", {square10}},
      {"polyline", R"(<polyline points="1 2 3 4"/>)", {line({1, 2}, {3, 4})}},
      {"polygon", R"(<polygon points="0,0 10,0 10,10 0,10"/>)", {square10}},
      {"no attributes", "<line/>", {}},
      {"capital name", R"(<LINE x1="1" y1="2" x2="3" y2="4"/>)", {}},
      {"unsupported elements ignored", R"(<svg><g><line x1="1" y1="2" x2="3" y2="4"/></g></svg>)",
       {line({1, 2}, {3, 4})}},
      {"text before the first tag", R"(M9 9 L1 1<path d="M1 2 L3 4"/>)", {line({1, 2}, {3, 4})}},
      {"unclosed tag", R"(<path d="M1 2 L3 4")", {}},
      {"a broken element keeps the others",
       R"(<rect y="0" width="10" height="10"/><line x1="1" y1="2" x2="3" y2="4"/>)", {line({1, 2}, {3, 4})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(subpaths_from_svg(c.markup), c.expected);
  }
}

TEST(IconReader, RectCornerRadius) {
  struct Case {
    std::string attributes;
    float radius;
  };
  const std::vector<Case> cases = {
      {R"(rx="20")", 5.0F},               // min(20, 18/2, 10/2)
      {R"(rx="2")", 2.0F},
      {R"(ry="3")", 3.0F},
      {R"(rx="1px" ry="3")", 3.0F},       // unreadable rx falls back to ry
      {R"(rx="nan")", 5.0F},              // not a number: half the width, then the height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    const auto subpaths = subpaths_from_svg(R"(<rect x="0" y="0" width="18" height="10" )" + c.attributes + "/>");
    ASSERT_EQ(subpaths.size(), 1U);
    EXPECT_TRUE(subpaths.front().closed);
    EXPECT_NEAR(corner_radius(subpaths.front(), 0, 18), c.radius, kTolerance);
    // `corner_radius` measures the right end of the top edge and this start point the left end, so
    // both top corners are covered.
    expect_near(subpaths.front().start, {c.radius, 0});
  }
}

TEST(IconPath, ScalesPointsAndStroke) {
  const domain::Rgba black{0, 0, 0, 1};
  const auto minus = icon("minus");
  ASSERT_TRUE(minus);
  ASSERT_EQ(minus->subpaths, (std::vector<Subpath>{line({5, 12}, {19, 12})}));

  const domain::Path big = minus->path(48, black);
  // The scale is 48 / 24 = 2, so 5, 12 and 19 become 10, 24 and 38, and the stroke is 1.75 × 2 =
  // 3.5. These floats are exact, which allows plain equality.
  EXPECT_EQ(big.subpaths, (std::vector<Subpath>{line({10, 24}, {38, 24})}));
  EXPECT_EQ(big.strokes, (std::vector<domain::Stroke>{domain::Stroke::solid(black, 3.5F)}));
  EXPECT_TRUE(big.fill.empty());
  EXPECT_FALSE(big.shape.has_value());
  EXPECT_FALSE(big.shape_size.has_value());
  EXPECT_TRUE(big.nonzero);

  const domain::Path small = minus->path(16, black);
  ASSERT_EQ(small.strokes.size(), 1U);
  // Here the scale is 16 / 24, which has no exact float: 1.75 × 2 / 3 is about 1.16667, so this
  // size needs tolerant comparisons.
  EXPECT_FLOAT_EQ(small.strokes.front().width, 1.1666666F);
  expect_near(small.subpaths.front().start, {5 * 2.0F / 3.0F, 8});
  expect_near(small.subpaths.front().segments.front().to(), {19 * 2.0F / 3.0F, 8});
  // Closed flags survive scaling.
  EXPECT_TRUE(icon("circle")->path(16, black).subpaths.front().closed);
}

}  // namespace
}  // namespace florn::renderer::icons
