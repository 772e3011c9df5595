/*
 * Runs the point edits on small contours written out by hand and compares the complete list of
 * subpaths that comes back, so an unwanted change to a neighbouring segment or subpath fails as
 * well. Refusals are compared by their exact text, which also pins the indexes and counts an error
 * carries. Where one call breaks two rules at once, the expected text fixes which check comes
 * first. Most tests share the builders and the two `expect_` helpers below, and table-driven ones
 * name the failing row through `SCOPED_TRACE`.
 */
#include "domain/geometry/path_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "domain/scene/wire_names.hpp"
#include "domain/geometry/testing/segment_builders.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;
using Subpaths = std::vector<Subpath>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using testing::cubic;
using testing::line;
// As with the other builders, the control comes first and the end point last. A segment holds no
// start of its own: it begins where the previous one ended, or at the subpath's start.
Segment quad(Vec2 control, Vec2 to) { return testing::quadratic(control, to); }

Subpath open(Vec2 start, std::vector<Segment> segments) {
  return Subpath{start, std::move(segments), false};
}
// The flag adds no segment. Unless the last segment given here ends on `start`, the closing edge
// stays implicit, and the tests of edits that need it as a real segment rely on that.
Subpath closed(Vec2 start, std::vector<Segment> segments) {
  return Subpath{start, std::move(segments), true};
}

// A closed contour of two cubics whose last one returns to the start.
Subpath lens() {
  // Anchors 0 and 2 are both (0, 0), so the contour has three anchor numbers but only two distinct
  // points. The handles around the start are (2, -4) leaving and (2, 4) arriving, and those around
  // anchor 1 at (10, 0) are (8, -4) and (8, 4).
  return closed({0, 0}, {cubic({2, -4}, {8, -4}, {10, 0}), cubic({8, 4}, {2, 4}, {0, 0})});
}

// The assertion has to come first, since `error()` is meaningful only on a failed result.
// `ASSERT_FALSE` leaves just this helper, so the calling test goes on with its next check.
void expect_refusal(const path_edit::Edited& result, const std::string& message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), message);
}

// An unexpected refusal prints its own message, and the early return keeps `*result` from being
// read without a value. No tolerance is added here, so expected coordinates are either exact in
// binary or written as the float expression that yields them.
void expect_edit(const path_edit::Edited& result, const Subpaths& expected) {
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(*result, expected);
}

// The match is on the whole word: a capital letter, a trailing space or an empty string gives
// `nullopt` instead of the nearest handle.
TEST(PathHandle, FromWireKnowsExactlyTwoWords) {
  struct Case {
    std::string word;
    std::optional<PathHandle> handle;
  };
  const std::vector<Case> cases{{"outgoing", PathHandle::Outgoing},
                                {"incoming", PathHandle::Incoming},
                                {"Outgoing", std::nullopt},
                                {"incoming ", std::nullopt},
                                {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(from_wire<PathHandle>(c.word), c.handle);
  }
}

TEST(PathEditError, EveryVariantHasItsText) {
  using E = PathEditError;
  struct Case {
    PathEditError error;
    std::string message;
  };
  // The braces fill the fields in declaration order, which is not the order the text prints them
  // in: `NoSuchSegment{0, 5, 2}` is subpath 0, segment 5, count 2. The two non-finite rows also
  // show that the finite coordinate of the pair is printed, with 16.0 shortened to 16.
  const std::vector<Case> cases{
      {E::ParameterOutOfRange{}, "t must be finite and strictly between 0 and 1"},
      {E::NotOpenEndpoints{}, "connect_points needs two distinct open endpoints"},
      {E::NoSuchSubpath{4, 2}, "the path has 2 subpaths, so there is no subpath 4"},
      {E::NoSuchPoint{1, 7, 3}, "subpath 1 has 3 points, so there is no point 7"},
      {E::NoSuchSegment{0, 5, 2}, "subpath 0 has 2 segments, so there is no segment 5"},
      {E::LineHasNoHandles{1, 3},
       "segment 3 of subpath 1 is a straight line and stores no handles; add a point there "
       "instead, or replace the contour with one that curves"},
      {E::QuadraticHasOneControl{2, 0},
       "segment 0 of subpath 2 is a quadratic curve and stores one control; address it as the "
       "outgoing handle"},
      {E::WouldSplitCurve{0, 1, 2},
       "a point at 2 would split segment 1 of subpath 0, which is a curve, and the curve would "
       "be lost; move its handles instead, or add the point at either end of the contour"},
      {E::TooFewPoints{3},
       "subpath 3 has two points and a contour needs two; delete the whole path instead of its "
       "last edge"},
      {E::NonFinitePoint{nan, 2.5F}, "a point must be a finite coordinate, not NaN 2.5"},
      {E::NonFinitePoint{16.0F, -inf}, "a point must be a finite coordinate, not 16 -inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    // Formatting the error itself must give the same text as `message()`, so callers may use
    // either.
    EXPECT_EQ(fmt::format("{}", c.error), c.message);
  }
}

// The anchors of `mixed` are 0 at (0, 0), 1 at (10, 0), 2 at (20, 0) and 3 at (30, 0). The
// quadratic's control counts only for anchor 2, where that segment starts, so anchor 3 has no
// handle. An anchor out of range gives an empty list and not an error.
TEST(PathEdit, HandlesAtAnAnchor) {
  const Subpath mixed =
      open({0, 0}, {line({10, 0}), cubic({12, 5}, {18, 5}, {20, 0}), quad({25, 5}, {30, 0})});
  struct Case {
    const char* name;
    Subpath subpath;
    std::uint64_t anchor;
    std::vector<HandleEntry> entries;
  };
  // Entries are compared in order. At the start of the lens, segment 0's outgoing handle is listed
  // before segment 1's incoming one, although the contour arrives through segment 1 before it
  // leaves through segment 0.
  const std::vector<Case> cases{
      {"first anchor before a line", mixed, 0, {}},
      {"after a line, before a cubic", mixed, 1, {{1, PathHandle::Outgoing, {12, 5}}}},
      {"between a cubic and a quadratic",
       mixed,
       2,
       {{1, PathHandle::Incoming, {18, 5}}, {2, PathHandle::Outgoing, {25, 5}}}},
      {"after a quadratic", mixed, 3, {}},
      {"past the last anchor", mixed, 4, {}},
      {"no segments", open({1, 1}, {}), 0, {}},
      {"explicit closure, anchor 0",
       lens(),
       0,
       {{0, PathHandle::Outgoing, {2, -4}}, {1, PathHandle::Incoming, {2, 4}}}},
      {"explicit closure, anchor n",
       lens(),
       2,
       {{0, PathHandle::Outgoing, {2, -4}}, {1, PathHandle::Incoming, {2, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(path_edit::handles_at(c.subpath, c.anchor), c.entries);
  }
}

// Moving anchor 0 changes only the subpath's start. The last cubic still ends on (0, 0), so the
// lens loses its explicit closure and gains an implicit closing edge from (0, 0) to (-1, 0).
TEST(PathEdit, MovePointMovesTheAnchorAlone) {
  const Subpaths input{lens()};
  expect_edit(path_edit::move_point(input, 0, 1, 11, 1),
              {closed({0, 0}, {cubic({2, -4}, {8, -4}, {11, 1}), cubic({8, 4}, {2, 4}, {0, 0})})});
  // The twin of anchor 0 stays.
  expect_edit(path_edit::move_point(input, 0, 0, -1, 0),
              {closed({-1, 0}, {cubic({2, -4}, {8, -4}, {10, 0}), cubic({8, 4}, {2, 4}, {0, 0})})});
}

// The expected order is finite coordinates first, then the subpath index, then the point or
// segment index, and last whether the segment stores the handle asked for. The first row breaks
// the first two rules together and must report the NaN.
TEST(PathEdit, CommonRefusalsComeInOrder) {
  // Two segments make three points, so 2 is the last valid point but already one past the last
  // segment.
  const Subpaths input{open({0, 0}, {line({10, 0}), quad({15, 5}, {20, 0})})};
  struct Case {
    const char* name;
    path_edit::Edited result;
    std::string message;
  };
  // The edits run while this table is being built; the loop below only inspects the stored
  // results.
  const std::vector<Case> cases{
      {"NaN before a bad index", path_edit::move_point(input, 9, 9, nan, 0),
       "a point must be a finite coordinate, not NaN 0"},
      {"infinite handle", path_edit::move_handle(input, 0, 1, PathHandle::Outgoing, 1, inf),
       "a point must be a finite coordinate, not 1 inf"},
      {"empty list", path_edit::move_point({}, 0, 0, 1, 1),
       "the path has 0 subpaths, so there is no subpath 0"},
      {"subpath past the end", path_edit::remove_point(input, 1, 0),
       "the path has 1 subpaths, so there is no subpath 1"},
      {"point n + 1", path_edit::move_point(input, 0, 3, 1, 1),
       "subpath 0 has 3 points, so there is no point 3"},
      {"move_anchor point n + 1", path_edit::move_anchor(input, 0, 3, 1, 1),
       "subpath 0 has 3 points, so there is no point 3"},
      {"segment n", path_edit::move_handle(input, 0, 2, PathHandle::Outgoing, 1, 1),
       "subpath 0 has 2 segments, so there is no segment 2"},
      {"handle of a line", path_edit::move_handle(input, 0, 0, PathHandle::Outgoing, 1, 1),
       "segment 0 of subpath 0 is a straight line and stores no handles; add a point there "
       "instead, or replace the contour with one that curves"},
      {"incoming of a quadratic", path_edit::move_handle(input, 0, 1, PathHandle::Incoming, 1, 1),
       "segment 1 of subpath 0 is a quadratic curve and stores one control; address it as the "
       "outgoing handle"},
      {"drag of a line", path_edit::drag_handle(input, 0, 0, PathHandle::Incoming, 1, 1, false),
       "segment 0 of subpath 0 is a straight line and stores no handles; add a point there "
       "instead, or replace the contour with one that curves"},
      {"set_point_kind point n + 1", path_edit::set_point_kind(input, 0, 4, true),
       "subpath 0 has 3 points, so there is no point 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(c.result, c.message);
  }
}

// A quadratic's single control is addressed as outgoing, while a cubic answers to both names. The
// anchors and the controls not addressed must come back unchanged.
TEST(PathEdit, MoveHandleSetsOneControl) {
  const Subpaths input{open({0, 0}, {quad({5, 5}, {10, 0}), cubic({12, 5}, {18, 5}, {20, 0})})};
  expect_edit(path_edit::move_handle(input, 0, 0, PathHandle::Outgoing, 5, 9),
              {open({0, 0}, {quad({5, 9}, {10, 0}), cubic({12, 5}, {18, 5}, {20, 0})})});
  expect_edit(path_edit::move_handle(input, 0, 1, PathHandle::Outgoing, 11, 6),
              {open({0, 0}, {quad({5, 5}, {10, 0}), cubic({11, 6}, {18, 5}, {20, 0})})});
  expect_edit(path_edit::move_handle(input, 0, 1, PathHandle::Incoming, 19, 6),
              {open({0, 0}, {quad({5, 5}, {10, 0}), cubic({12, 5}, {19, 6}, {20, 0})})});
}

TEST(PathEdit, DragHandleKeepsAMirroredHandleMirrored) {
  // Anchor 1 at (10, 10): the first cubic arrives with (5, 10), the second
  // leaves with (15, 10).
  const auto contour = [](Vec2 incoming, Vec2 outgoing) {
    return Subpaths{
        open({0, 0}, {cubic({0, 5}, incoming, {10, 10}), cubic(outgoing, {20, 5}, {20, 0})})};
  };
  struct Case {
    const char* name;
    Vec2 incoming;
    bool independent;
    Subpaths expected;
  };
  // Dragging the outgoing handle from (15, 10) to (15, 12) around (10, 10) puts its mirror at 2 *
  // 10 - 15 = 5 and 2 * 10 - 12 = 8. Whether the other handle follows depends on the position
  // before the drag: (5, 10) mirrored (15, 10), but (5, 10.01) is off by 0.01, more than the 0.001
  // allowed, and stays.
  const std::vector<Case> cases{
      {"mirrored", {5, 10}, false, contour({5, 8}, {15, 12})},
      {"not quite mirrored", {5, 10.01F}, false, contour({5, 10.01F}, {15, 12})},
      {"independent", {5, 10}, true, contour({5, 10}, {15, 12})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_edit(path_edit::drag_handle(contour(c.incoming, {15, 10}), 0, 1, PathHandle::Outgoing,
                                       15, 12, c.independent),
                c.expected);
  }
}

TEST(PathEdit, MoveAnchorCarriesItsHandlesAndTwin) {
  // Anchor 0 of an explicitly closed contour is also anchor n.
  const Subpaths moved{
      closed({2, 3}, {cubic({4, -1}, {8, -4}, {10, 0}), cubic({8, 4}, {4, 7}, {2, 3})})};
  // The offset is (2, 3), so (2, -4) becomes (4, -1) and (2, 4) becomes (4, 7). The handles at x =
  // 8 belong to anchor 1 and stay. Start and last end point must move together, or the contour
  // would no longer be explicitly closed; addressing it as anchor 2 gives the same list.
  expect_edit(path_edit::move_anchor(Subpaths{lens()}, 0, 0, 2, 3), moved);
  expect_edit(path_edit::move_anchor(Subpaths{lens()}, 0, 2, 2, 3), moved);

  // An interior anchor takes its incoming and outgoing handles along.
  expect_edit(path_edit::move_anchor(Subpaths{lens()}, 0, 1, 11, -1),
              {closed({0, 0}, {cubic({2, -4}, {9, -5}, {11, -1}), cubic({9, 3}, {2, 4}, {0, 0})})});
}

TEST(PathEdit, AddPoint) {
  const Subpaths input{open({0, 0}, {line({10, 0}), cubic({12, 5}, {18, 5}, {20, 0})})};
  // The new point becomes the start, and the old start survives as the end of a new first line.
  expect_edit(path_edit::add_point(input, 0, 0, -5, 0),
              {open({-5, 0}, {line({0, 0}), line({10, 0}), cubic({12, 5}, {18, 5}, {20, 0})})});
  expect_edit(path_edit::add_point(input, 0, 3, 25, 0),
              {open({0, 0}, {line({10, 0}), cubic({12, 5}, {18, 5}, {20, 0}), line({25, 0})})});
  // Point 1 falls inside segment 0. The given position need not lie on the line: (5, 1) bends it
  // into two segments.
  expect_edit(path_edit::add_point(input, 0, 1, 5, 1),
              {open({0, 0}, {line({5, 1}), line({10, 0}), cubic({12, 5}, {18, 5}, {20, 0})})});
  expect_refusal(path_edit::add_point(input, 0, 2, 15, 3),
                 "a point at 2 would split segment 1 of subpath 0, which is a curve, and the "
                 "curve would be lost; move its handles instead, or add the point at either end "
                 "of the contour");
  // Point 3 was accepted above as an append, so 4 is the first number refused. The text still
  // counts the three points that exist.
  expect_refusal(path_edit::add_point(input, 0, 4, 15, 3),
                 "subpath 0 has 3 points, so there is no point 4");
}

// At t = 0.5 the first round of midpoints is (0, 5), (5, 10), (10, 5), the second (2.5, 7.5),
// (7.5, 7.5), and the last (5, 7.5) is the new anchor. The outer points of each round become the
// controls of the two halves. For the quadratic at 0.25 the rounds give (2.5, 2.5), (12.5, 7.5)
// and then (5, 3.75).
TEST(PathEdit, InsertAtParameterSplitsByDeCasteljau) {
  const Subpaths curve{open({0, 0}, {cubic({0, 10}, {10, 10}, {10, 0})})};
  expect_edit(path_edit::insert_at_parameter(curve, 0, 0, 0.5F),
              {open({0, 0}, {cubic({0, 5}, {2.5F, 7.5F}, {5, 7.5F}),
                             cubic({7.5F, 7.5F}, {10, 5}, {10, 0})})});

  const Subpaths arc{open({0, 0}, {quad({10, 10}, {20, 0})})};
  expect_edit(path_edit::insert_at_parameter(arc, 0, 0, 0.25F),
              {open({0, 0}, {quad({2.5F, 2.5F}, {5, 3.75F}), quad({12.5F, 7.5F}, {20, 0})})});

  const Subpaths straight{open({0, 0}, {line({10, 0})})};
  expect_edit(path_edit::insert_at_parameter(straight, 0, 0, 0.5F),
              {open({0, 0}, {line({5, 0}), line({10, 0})})});
}

TEST(PathEdit, InsertAtParameterOnTheClosingEdge) {
  // Two stored lines and the closed flag leave the edge from (10, 10) to (0, 0) implicit, and it
  // is addressed as segment 2. Splitting it stores both halves, so the result has four segments
  // and ends on its start.
  const Subpaths triangle{closed({0, 0}, {line({10, 0}), line({10, 10})})};
  expect_edit(path_edit::insert_at_parameter(triangle, 0, 2, 0.5F),
              {closed({0, 0}, {line({10, 0}), line({10, 10}), line({5, 5}), line({0, 0})})});

  // Under explicit closure the last segment is the closing edge: there is no segment n.
  expect_refusal(path_edit::insert_at_parameter(Subpaths{lens()}, 0, 2, 0.5F),
                 "subpath 0 has 2 segments, so there is no segment 2");

  // With the flag cleared, the same segment number has no closing edge to stand for and is
  // refused.
  Subpaths open_triangle = triangle;
  open_triangle[0].closed = false;
  expect_refusal(path_edit::insert_at_parameter(open_triangle, 0, 2, 0.5F),
                 "subpath 0 has 2 segments, so there is no segment 2");
}

TEST(PathEdit, InsertAtParameterRefusesParametersOutsideTheOpenInterval) {
  const Subpaths straight{open({0, 0}, {line({10, 0})})};
  for (const float t : {0.0F, 1.0F, nan, -0.5F, inf, 1.5F}) {
    SCOPED_TRACE(t);
    // Checked before the subpath index.
    expect_refusal(path_edit::insert_at_parameter(straight, 7, 0, t),
                   "t must be finite and strictly between 0 and 1");
  }
  // The smallest positive float still lies strictly above 0, so it must be accepted. Only success
  // is checked, not the split point.
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_TRUE(path_edit::insert_at_parameter(straight, 0, 0, tiny).has_value());
}

// Removing an inner anchor replaces both curves beside it with one line. Removing an end drops
// only the segment attached to it, and the remaining curve keeps its handles.
TEST(PathEdit, RemovePoint) {
  const Subpaths curves{
      open({0, 0}, {cubic({1, 5}, {4, 5}, {5, 0}), cubic({6, -5}, {9, -5}, {10, 0})})};
  expect_edit(path_edit::remove_point(curves, 0, 1), {open({0, 0}, {line({10, 0})})});
  expect_edit(path_edit::remove_point(curves, 0, 0),
              {open({5, 0}, {cubic({6, -5}, {9, -5}, {10, 0})})});
  expect_edit(path_edit::remove_point(curves, 0, 2),
              {open({0, 0}, {cubic({1, 5}, {4, 5}, {5, 0})})});

  // Under explicit closure the first anchor goes and the last segment now
  // returns to the new start.
  const Subpaths square{
      closed({0, 0}, {line({10, 0}), line({10, 10}), line({0, 10}), line({0, 0})})};
  const Subpaths without_first{closed({10, 0}, {line({10, 10}), line({0, 10}), line({10, 0})})};
  expect_edit(path_edit::remove_point(square, 0, 0), without_first);
  expect_edit(path_edit::remove_point(square, 0, 4), without_first);

  const std::string too_few =
      "subpath 0 has two points and a contour needs two; delete the whole path instead of its "
      "last edge";
  expect_refusal(path_edit::remove_point(Subpaths{open({0, 0}, {line({10, 0})})}, 0, 1), too_few);
  // The lens numbers three anchors, but 0 and 2 are the same point, so removing one would leave a
  // single point.
  expect_refusal(path_edit::remove_point(Subpaths{lens()}, 0, 1), too_few);
}

// The first subpath has to end, and the second to begin, at the chosen points, so either may need
// reversing before a line joins them. Reversing also swaps a cubic's controls: (12, 2), (14, 2)
// comes out as (14, 2), (12, 2).
TEST(PathEdit, ConnectPointsJoinsOpenEnds) {
  const Subpath a = open({0, 0}, {line({10, 0}), cubic({12, 2}, {14, 2}, {16, 0})});
  const Subpath b = open({0, 10}, {quad({5, 15}, {10, 10})});

  // Point 0 of the first reverses it; point 0 of the second keeps it.
  expect_edit(path_edit::connect_points(Subpaths{a, b}, 0, 0, 1, 0),
              {open({16, 0}, {cubic({14, 2}, {12, 2}, {10, 0}), line({0, 0}), line({0, 10}),
                              quad({5, 15}, {10, 10})})});
  // The end of the first to the end of the second reverses the second.
  expect_edit(path_edit::connect_points(Subpaths{b, a}, 0, 1, 1, 2),
              {open({0, 10}, {quad({5, 15}, {10, 10}), line({16, 0}),
                              cubic({14, 2}, {12, 2}, {10, 0}), line({0, 0})})});
  // Both ends of one subpath close it without a segment.
  Subpath a_closed = a;
  // Closing sets only the flag, so the edge from (16, 0) back to (0, 0) stays implicit. The other
  // subpath keeps its place in the list.
  a_closed.closed = true;
  expect_edit(path_edit::connect_points(Subpaths{a, b}, 0, 2, 0, 0), {a_closed, b});

  const Subpaths input{a, b, lens(), open({3, 3}, {})};
  struct Case {
    const char* name;
    std::uint64_t s1, p1, s2, p2;
  };
  // An open subpath without segments has no usable end either, even at point 0. An interior point
  // is refused on either side of the call.
  const std::vector<Case> refused{{"same point twice", 0, 2, 0, 2},
                                  {"interior point", 0, 1, 1, 0},
                                  {"closed subpath", 0, 0, 2, 0},
                                  {"no segments", 3, 0, 1, 0},
                                  {"second interior", 1, 0, 0, 1}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    expect_refusal(path_edit::connect_points(input, c.s1, c.p1, c.s2, c.p2),
                   "connect_points needs two distinct open endpoints");
  }
  // An index past the list is reported as a missing subpath and not as a bad endpoint.
  expect_refusal(path_edit::connect_points(input, 0, 0, 4, 0),
                 "the path has 4 subpaths, so there is no subpath 4");
}

// Both neighbours of the middle anchor are 10 away along a horizontal chord, so the smooth handles
// lie 10 / 3 to either side. A line turned into a cubic gets its far control on its far end. A
// quadratic is raised to a cubic: its far control moves to 9 + (3 - 9) * 2 / 3 = 5 and 6 * 2 / 3 =
// 4, while the near one is replaced by the new handle.
TEST(PathEdit, SetPointKind) {
  const Subpaths polyline{open({0, 0}, {line({10, 0}), line({20, 0})})};
  expect_edit(path_edit::set_point_kind(polyline, 0, 1, true),
              {open({0, 0}, {cubic({0, 0}, {10.0F - 10.0F / 3.0F, 0}, {10, 0}),
                             cubic({10.0F + 10.0F / 3.0F, 0}, {20, 0}, {20, 0})})});
  expect_edit(path_edit::set_point_kind(polyline, 0, 1, false),
              {open({0, 0}, {cubic({0, 0}, {10, 0}, {10, 0}), cubic({10, 0}, {20, 0}, {20, 0})})});

  // An end of an open contour: one segment, handle a third of the way to its neighbour.
  expect_edit(path_edit::set_point_kind(Subpaths{open({0, 0}, {quad({3, 6}, {9, 0})})}, 0, 0, true),
              {open({0, 0}, {cubic({3, 0}, {9.0F + (3.0F - 9.0F) * 2.0F / 3.0F, 4}, {9, 0})})});

  // Without segments there is no neighbour to take a direction from, so the edit succeeds and
  // changes nothing.
  const Subpaths lone{open({4, 4}, {})};
  expect_edit(path_edit::set_point_kind(lone, 0, 0, true), lone);

  // A closed triangle first gets its closing edge; its start is then the
  // anchor between that edge and segment 0.
  const Subpaths triangle{closed({0, 0}, {line({9, 0}), line({0, 9})})};
  // Both neighbours of the start, (9, 0) and (0, 9), are 9 away, so each handle is 3 long.
  const float third = 9.0F / 3.0F;
  const Vec2 u{0.70710677F, -0.70710677F};  // (9, 0) − (0, 9), normalized
  // The outgoing handle points along the chord from the previous neighbour to the next, and the
  // incoming one the opposite way. Only the two segments touching the start become cubics; the
  // line to (0, 9) stays a line.
  expect_edit(path_edit::set_point_kind(triangle, 0, 0, true),
              {closed({0, 0}, {cubic(third * u, {9, 0}, {9, 0}), line({0, 9}),
                               cubic({0, 9}, Vec2{0, 0} - third * u, {0, 0})})});
}

}  // namespace
}  // namespace florn::domain
