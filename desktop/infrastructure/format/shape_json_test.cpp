/*
 * Checks the shape format in three tables: shapes written and read back, inputs that lean on
 * defaults or short forms, and inputs that must be refused with an exact message. Each row runs
 * through read_shape with buffered content, the context in which a tag may also be an index.
 * SCOPED_TRACE adds the row's text to a failure, since the loops share their assertions.
 */
#include "infrastructure/format/shape_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Shape;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Each row is used in both directions: the shape must give the text, and the text must give the
// shape.
TEST(ShapeJson, EveryKindWritesAllItsParametersAndReadsBack) {
  struct Case {
    Shape shape;
    std::string expected;
  };
  // The expected keys are in alphabetical order, though the writer adds "start" before "ratio". A
  // ratio of 0.382F shows as 0.38199999928474426 because the float is widened to double before
  // printing. 4294967295 is the largest 32-bit count and must not turn negative or lose digits.
  const std::vector<Case> cases = {
      {Shape{Shape::Ellipse{}}, R"({"kind":"ellipse","ratio":0.0,"start":0.0,"sweep":360.0})"},
      {Shape{Shape::Ellipse{-90.0F, 180.5F, 0.25F}}, R"({"kind":"ellipse","ratio":0.25,"start":-90.0,"sweep":180.5})"},
      {Shape{Shape::Polygon{6, 0.0F}}, R"({"kind":"polygon","radius":0.0,"sides":6})"},
      {Shape{Shape::Star{5, 0.382F}}, R"({"kind":"star","points":5,"ratio":0.38199999928474426})"},
      {Shape{Shape::Star{4294967295U, 0.5F}}, R"({"kind":"star","points":4294967295,"ratio":0.5})"},
      {Shape{Shape::Line{}}, R"({"kind":"line"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(compact(shape_to_json_value(c.shape)), c.expected);
    auto read = read_from(c.expected, &read_shape, Context::Buffered);
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.shape);
  }
}

// The ellipse default is a full sweep of 360, the polygon default three sides, and the star's
// ratio is the one from the reader's own record.
TEST(ShapeJson, AbsentParametersTakeTheShapeDefaults) {
  struct Case {
    std::string text;
    Shape expected;
  };
  // Numeric tags count from 0, so 2 is the star and 3 the line. In the array form the tag comes
  // first and parameters follow in table order: ["ellipse", 10, 90] sets start and sweep and
  // leaves ratio at 0. The number 1e39 is beyond the float range of about 3.4e38 and becomes
  // infinity instead of an error.
  const std::vector<Case> cases = {
      {R"({"kind": "ellipse"})", Shape{Shape::Ellipse{0.0F, 360.0F, 0.0F}}},
      {R"({"kind": "polygon"})", Shape{Shape::Polygon{3, 0.0F}}},
      {R"({"kind": "star"})", Shape{Shape::Star{5, 0.382F}}},
      {R"({"kind": 2})", Shape{Shape::Star{5, 0.382F}}},
      {R"({"kind": 3})", Shape{Shape::Line{}}},
      {R"({"kind": "line", "sides": 3})", Shape{Shape::Line{}}},
      {R"(["polygon", 6])", Shape{Shape::Polygon{6, 0.0F}}},
      {R"(["ellipse", 10, 90])", Shape{Shape::Ellipse{10.0F, 90.0F, 0.0F}}},
      // Ranges are the scene model's business.
      {R"({"kind": "polygon", "sides": 2})", Shape{Shape::Polygon{2, 0.0F}}},
      {R"({"kind": "ellipse", "sweep": 0, "ratio": 1e39})", Shape{Shape::Ellipse{0.0F, 0.0F, INFINITY}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_from(c.text, &read_shape, Context::Buffered);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.expected);
  }
}

// The messages are compared as whole strings, so changing a word, a quote or the order of a
// variant's members in the reader shows up here.
TEST(ShapeJson, RefusalsNameTheFirstFault) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Index 4 is an integer of the right kind but out of range, while -1 isn't taken as an index at
  // all, hence the two different messages. In the array form the count leaves out the tag:
  // ["polygon", 6, 1, 2] has three values for two parameters. Sides must be an integer token, so
  // 6.0 is refused, and 4294967296 is one past the 32-bit maximum.
  const std::vector<Case> cases = {
      {R"({"kind": "ellipse", "radius": 1})", "unknown field `radius`, expected one of `start`, `sweep`, `ratio`"},
      {R"({"kind": "polygon", "points": 5})", "unknown field `points`, expected `sides` or `radius`"},
      {R"({"kind": "star", "sides": 6})", "unknown field `sides`, expected `points` or `ratio`"},
      {R"({"kind": "Star"})", "unknown variant `Star`, expected one of `ellipse`, `polygon`, `star`, `line`"},
      {R"({"kind": 4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"kind": -1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"kind": true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind": {"star": null}})", "invalid type: map, expected variant identifier"},
      {R"({"sides": 3})", "missing field `kind`"},
      {R"([])", "missing field `kind`"},
      {R"(["line", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["polygon", 6, 1, 2])", "invalid length 3, expected 2 elements in sequence"},
      {R"({"kind": "polygon", "sides": 6.0})", "invalid type: floating point `6.0`, expected u32"},
      {R"({"kind": "polygon", "sides": -6})", "invalid value: integer `-6`, expected u32"},
      {R"({"kind": "star", "points": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind": "ellipse", "start": null})", "invalid type: null, expected f32"},
      {R"({"kind": "ellipse", "start": "0"})", R"(invalid type: string "0", expected f32)"},
      {R"("ellipse")", R"(invalid type: string "ellipse", expected internally tagged enum Shape)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_shape, Context::Buffered), c.expected);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
