/*
 * Exercises path JSON at two levels: complete payloads through helpers that work on `NodeData` and
 * its text, and segments and subpaths straight through their own readers. Payload cases compare
 * the text written after reading, so filling in defaults and leaving them out are checked
 * together. Reader cases expect the word ok or an exact error message, and one successful read per
 * reader is then compared by value.
 */
#include "infrastructure/format/path_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "infrastructure/format/testing/json_cases.hpp"
#include "infrastructure/format/testing/payload_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Path;
using domain::Segment;
using domain::Subpath;
using testing::compact;
using testing::Context;
using testing::expect_round_trip;
using testing::outcome;
using testing::read_from;
using testing::rewritten;
using testing::written_payload;

// What `expected` holds depends on the table: the payload written back, the word ok for a
// successful read, or the full error message.
struct Case {
  std::string text;
  std::string expected;
};

Segment line(float x, float y) { return Segment{Segment::Line{{x, y}}}; }

TEST(PathJson, SegmentsOfEveryKindAndBothClosuresRoundTrip) {
  Path path;
  // A new path has `nonzero` set; clearing it is what keeps the member out of the expected text.
  path.nonzero = false;
  // An open subpath with the three segment kinds, and a closed one without segments, whose empty
  // array must still be written.
  path.subpaths = {
      Subpath{{0.0F, 0.0F},
              {line(3.0F, 0.1F), Segment{Segment::Quadratic{{4.0F, 4.0F}, {5.0F, 0.0F}}},
               Segment{Segment::Cubic{{6.0F, 1.0F}, {7.0F, -1.0F}, {8.0F, 0.0F}}}},
              false},
      Subpath{{2.5F, 2.5F}, {}, true},
  };
  // Members come out in alphabetical order, not in the order the writers add them, so `to`
  // precedes `type`. The coordinate 0.1F shows its widened double value.
  EXPECT_EQ(written_payload(domain::NodeData{path}),
            R"({"fill":[],"subpaths":[{"closed":false,"segments":[{"to":[3.0,0.10000000149011612],"type":"line"},)"
            R"({"control":[4.0,4.0],"to":[5.0,0.0],"type":"quadratic"},)"
            R"({"control1":[6.0,1.0],"control2":[7.0,-1.0],"to":[8.0,0.0],"type":"cubic"}],"start":[0.0,0.0]},)"
            R"({"closed":true,"segments":[],"start":[2.5,2.5]}],"type":"path"})");
  expect_round_trip(domain::NodeData{path});

  // Every member away from its default.
  path.nonzero = true;
  path.shape = domain::Shape{domain::Shape::Polygon{6, 2.0F}};
  path.shape_size = base::Vec2{40.0F, 30.0F};
  path.fill = {domain::Paint{domain::Paint::Solid{{1.0F, 0.0F, 0.0F, 1.0F}, true}}};
  path.strokes = {domain::Stroke::solid({0.0F, 0.0F, 0.0F, 1.0F}, 2.0F)};
  expect_round_trip(domain::NodeData{path});
}

TEST(PathJson, NonFiniteCoordinatesAreWrittenAsNullAndRefusedOnReading) {
  Path path;
  // `nonzero` stays at its in-memory default here, which is why it turns up in the text.
  path.subpaths = {Subpath{{NAN, 0.0F}, {line(INFINITY, 1.0F)}, false}};
  const std::string text = written_payload(domain::NodeData{path});
  EXPECT_EQ(text, R"({"fill":[],"nonzero":true,"subpaths":[{"closed":false,"segments":[{"to":[null,1.0],)"
                  R"("type":"line"}],"start":[null,0.0]}],"type":"path"})");
  // A null coordinate is not turned back into a number: `rewritten` gives the read error in place
  // of a payload.
  EXPECT_EQ(rewritten(text), "invalid type: null, expected f32");
}

TEST(PathJson, PathPayloadsReadTheirDefaultsAndWriteOnlyWhatDiffers) {
  // The first text is read and written again, so members equal to their defaults disappear: the
  // second case drops the false, the nulls, the empty list and the unknown `extra`. Null counts as
  // absent for `shape` and `shapeSize` but is a type error for `nonzero`. Whole numbers come back
  // with a fraction, 10 as 10.0, because coordinates are floats.
  const std::vector<Case> cases = {
      {R"({"type": "path", "subpaths": [], "fill": []})", R"({"fill":[],"subpaths":[],"type":"path"})"},
      {R"({"type": "path", "subpaths": [], "fill": [], "nonzero": false, "shape": null, "shapeSize": null,)"
       R"( "strokes": [], "extra": {"x": 1}})",
       R"({"fill":[],"subpaths":[],"type":"path"})"},
      {R"({"type": "path", "subpaths": [], "fill": [], "nonzero": true, "shape": {"kind": "line"},)"
       R"( "shapeSize": [10, 20.5]})",
       R"({"fill":[],"nonzero":true,"shape":{"kind":"line"},"shapeSize":[10.0,20.5],"subpaths":[],"type":"path"})"},
      {R"({"type": "path", "fill": []})", "missing field `subpaths`"},
      {R"({"type": "path"})", "missing field `subpaths`"},
      {R"({"type": "path", "subpaths": []})", "missing field `fill`"},
      // A bad member is reported before a missing one.
      {R"({"type": "path", "nonzero": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"type": "path", "subpaths": [], "fill": [], "nonzero": null})", "invalid type: null, expected a boolean"},
      {R"({"type": "path", "subpaths": [], "fill": [], "shapeSize": [10]})",
       "invalid length 1, expected a sequence of 2 f32 values"},
      {R"({"type": "path", "subpaths": {}, "fill": []})", "invalid type: map, expected a sequence"},
      {R"({"type": "path", "subpaths": [], "fill": [], "shape": {"kind": "circle"}})",
       "unknown variant `circle`, expected one of `ellipse`, `polygon`, `star`, `line`"},
      {R"({"type": "path", "subpaths": [], "fill": [], "strokes": [{"width": 1}]})", "missing field `paints`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewritten(c.text), c.expected);
  }
}

TEST(PathJson, SegmentReadersFollowTheTaggedRecordRules) {
  // Bad tags fail in different ways: an unknown name lists the valid ones, 3 is one past the last
  // index and so a bad value, while -1, 1.0 and null have the wrong type. Lengths count the
  // elements after the tag, so `["line"]` has length 0 and a line with two points length 2. A
  // surplus object member is skipped, which lets a line carry a `control`, but a surplus array
  // element is an error.
  const std::vector<Case> cases = {
      {R"({"type": "line", "to": [1, 2], "control": [5, 5]})", "ok"},
      {R"({"type": 1, "control": [0, 0], "to": [1, 1]})", "ok"},
      {R"({"type": 2, "control1": [0, 0], "control2": [0, 0], "to": [1, 1]})", "ok"},
      {R"(["cubic", [0, 0], [1, 1], [2, 2]])", "ok"},
      {R"({"type": "quadratic", "to": [1, 2]})", "missing field `control`"},
      {R"({"type": "cubic", "control1": [0, 0], "to": [3, 3]})", "missing field `control2`"},
      {R"({"type": "cubic"})", "missing field `control1`"},
      {R"({"to": [1, 1]})", "missing field `type`"},
      {R"([])", "missing field `type`"},
      {R"(["quadratic", [0, 0]])", "invalid length 1, expected struct variant Segment::Quadratic with 2 elements"},
      {R"(["line"])", "invalid length 0, expected struct variant Segment::Line with 1 element"},
      {R"(["line", [0, 0], [1, 1]])", "invalid length 2, expected 1 element in sequence"},
      {R"(["cubic", [0, 0], [1, 1], [2, 2], [3, 3]])", "invalid length 4, expected 3 elements in sequence"},
      {R"({"type": "arc", "to": [1, 1]})", "unknown variant `arc`, expected one of `line`, `quadratic`, `cubic`"},
      {R"({"type": "Line", "to": [1, 1]})", "unknown variant `Line`, expected one of `line`, `quadratic`, `cubic`"},
      {R"({"type": 3, "to": [1, 1]})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"type": -1, "to": [1, 1]})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"type": 1.0, "to": [1, 1]})", "invalid type: floating point `1.0`, expected variant identifier"},
      {R"({"type": null, "to": [1, 1]})", "invalid type: null, expected variant identifier"},
      {R"({"type": "line", "to": [1, 2, 3]})", "invalid length 3, expected 2 elements in sequence"},
      {R"({"type": "line", "to": {"x": 1, "y": 2}})", "invalid type: map, expected a sequence of 2 f32 values"},
      {R"({"type": "line", "to": ["1", 2]})", R"(invalid type: string "1", expected f32)"},
      {R"("line")", R"(invalid type: string "line", expected internally tagged enum Segment)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_segment, Context::Buffered), c.expected);
  }
  // 1e39 is beyond the largest finite float, about 3.4e38, and is read as infinity without an
  // error, while 0.1 rounds to 0.1F. Tag 1 selects the quadratic.
  auto read = read_from(R"({"type": 1, "control": [0, 0], "to": [0.1, 1e39]})", &read_segment, Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, (Segment{Segment::Quadratic{{0.0F, 0.0F}, {0.1F, INFINITY}}}));
}

TEST(PathJson, SubpathReadersTakeObjectsAndArraysOfThreeMembers) {
  // The outermost array is the list, so `[[[0, 0], [], true]]` is one subpath in array form and
  // `[]` is a valid list of none. The three members are required in both forms: two elements are
  // too few, four too many, and an object lacking one names it. A fault inside a segment comes out
  // unchanged through the subpath and the list.
  const std::vector<Case> cases = {
      {R"([{"start": [0, 0], "segments": [], "closed": false, "fill": "skipped"}])", "ok"},
      {R"([[[0, 0], [], true]])", "ok"},
      {R"([])", "ok"},
      {R"([{}])", "missing field `start`"},
      {R"([{"start": [0, 0], "segments": []}])", "missing field `closed`"},
      {R"([{"start": [0, 0], "closed": true}])", "missing field `segments`"},
      {R"([{"start": [0, 0], "segments": [], "closed": 1}])", "invalid type: integer `1`, expected a boolean"},
      {R"([{"start": [0, 0], "segments": [], "closed": "true"}])",
       R"(invalid type: string "true", expected a boolean)"},
      {R"([{"start": [0], "segments": [], "closed": true}])", "invalid length 1, expected a sequence of 2 f32 values"},
      {R"([{"start": [0, 0, 0], "segments": [], "closed": true}])",
       "invalid length 3, expected 2 elements in sequence"},
      {R"([{"start": [0, 0], "segments": {}, "closed": true}])", "invalid type: map, expected a sequence"},
      {R"([[[0, 0], []]])", "invalid length 2, expected struct Subpath with 3 elements"},
      {R"([[[0, 0], [], true, 4]])", "invalid length 4, expected 3 elements in sequence"},
      {R"([null])", "invalid type: null, expected struct Subpath"},
      {R"({})", "invalid type: map, expected a sequence"},
      // The first faulty segment ends the whole list.
      {R"([{"start": [0, 0], "segments": [{"type": "line", "to": [1, 1]}, {"type": "line"}], "closed": true}])",
       "missing field `to`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_subpaths, Context::Buffered), c.expected);
  }
  // Array form at both levels: [1, 2] is the start, the inner list holds one line to [3, 4], and
  // true closes the subpath.
  auto read = read_from(R"([[[1, 2], [["line", [3, 4]]], true]])", &read_subpaths, Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, (std::vector<Subpath>{Subpath{{1.0F, 2.0F}, {line(3.0F, 4.0F)}, true}}));
}

}  // namespace
}  // namespace florn::infrastructure::format
