// Contours, segments, fill and corner radii of the path tools, and the
// node tools' shapes, scale origins and factors, and create_icon's members.

#include "mcp/session_params/path_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/assets/icon_arguments.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// Each row pairs a JSON text with its expected outcome, either ok or the exact error text. Contour
// errors keep their own wording, such as a missing y inside start, while anything wrong inside a
// segment comes out as the segment union's single text. The empty segment lists show that the
// minimum of one is not enforced here.
TEST(PathArguments, ContoursAndSegments) {
  constexpr const char* kSegment = "data did not match any variant of untagged enum CreatePathSubpathsItemSegmentsItem";
  expect_outcomes<std::vector<CreatePathSubpathsItem>>({
      {"[[[0, 0], true, []]]", "ok"},
      {"[[[0, 0], true]]", "invalid length 2, expected struct CreatePathSubpathsItem with 3 elements"},
      {R"([{"start": [0, 0], "closed": null, "segments": []}])", "invalid type: null, expected a boolean"},
      {R"([{"start": [0, 0], "closed": 1, "segments": []}])", "invalid type: integer `1`, expected a boolean"},
      {R"([{"start": {"x": 0}, "closed": true, "segments": []}])", "missing field `y`"},
      {R"([{"start": [0], "closed": true, "segments": []}])",
       "invalid length 1, expected struct CreatePathSubpathsItemStart with 2 elements"},
      {R"([{"start": [0, 0], "closed": false, "segments": [{"type": "line", "to": [10, 0]}]}])", "ok"},
      {R"([{"start": [0, 0], "closed": false, "segments": [{"type": "line", "to": {"x": 10, "y": 0}}]}])", "ok"},
      {R"([{"start": [0, 0], "closed": false, "segments": [{"type": "line", "control": [5, 5], "to": [10, 0]}]}])",
       kSegment},
      {R"([{"start": [0, 0], "closed": false, "segments": [["cubic", [0, 0], [1, 1], [2, 0]]]}])", "ok"},
      {R"([{"start": [0, 0], "closed": false, "segments": [["cubic", [0, 0], [1, 1]]]}])", kSegment},
  });
  // For a bare union the outcome names the alternative taken, V0 for line, V1 for quadratic and V2
  // for cubic.
  expect_outcomes<CreatePathSubpathsItemSegmentsItem>({
      {R"(["line", [1, 2]])", "V0"},
      {R"({"type": "quadratic", "control": [0, 1], "to": [1, 2]})", "V1"},
      {R"(["cubic", [0, 0], [1, 1], [2, 0]])", "V2"},
  });
  // The same segment is sent with its point as an array and as an object with y before x. Both
  // must decode to equal values, since neither the form nor the key order is kept.
  const auto one = params::decode_argument(json_of(R"({"type": "line", "to": [10, 0]})"),
                                           CreatePathSubpathsItemSegmentsItem::read_json);
  const auto two = params::decode_argument(json_of(R"({"type": "line", "to": {"y": 0, "x": 10}})"),
                                           CreatePathSubpathsItemSegmentsItem::read_json);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(*one, *two);
}

// A radius of -2.5 decodes as V0, so the lower bound of 0 lives in the schema and not in the
// reader. Null is taken by the fill but refused by the radius, which has no null alternative.
TEST(PathArguments, FillAndCornerRadius) {
  expect_outcomes<std::optional<CreatePathFill>>({
      {"null", "ok"},
      {"[1, 0, 0]", "ok"},
      {R"("red")", "data did not match any variant of untagged enum CreatePathFill"},
  });
  constexpr const char* kRadius = "data did not match any variant of untagged enum ApplyEditsEditsItemV16Radius";
  expect_outcomes<ApplyEditsEditsItemV16Radius>({
      {"8", "V0"},
      {"-2.5", "V0"},
      {"[1, 2, 3, 4]", "V1"},
      {"[1, 2]", kRadius},
      {"[1, 2, 3, 4, 5]", kRadius},
      {R"(["1", 2, 3, 4])", kRadius},
      {"null", kRadius},
  });
  // Knowing that V1 was chosen says nothing about the numbers, so the corners are compared in
  // their sent order.
  const auto corners = params::decode_argument(json_of("[1, 2, 3, 4]"), ApplyEditsEditsItemV16Radius::read_json);
  ASSERT_TRUE(corners);
  EXPECT_EQ(std::get<ApplyEditsEditsItemV16RadiusV1>(*corners).corners, (std::array<double, 4>{1, 2, 3, 4}));
}

TEST(PathArguments, FourRadiiAlone) {
  // The four-number reader's own texts, which only a union's text replaces.
  const auto buffered = [](const char* text) { return testing::buffered_outcome<ApplyEditsEditsItemV16RadiusV1>(text); };
  // A value that is no array and an array that is too short both ask for a tuple of size 4. With
  // five numbers the wording changes, and the length given is the full count, 5.
  EXPECT_EQ(buffered(R"("x")"), "invalid type: string \"x\", expected a tuple of size 4");
  EXPECT_EQ(buffered("[1, 2, 3]"), "invalid length 3, expected a tuple of size 4");
  EXPECT_EQ(buffered("[1, 2, 3, 4, 5]"), "invalid length 5, expected 4 elements in sequence");
  EXPECT_EQ(buffered(R"(["1", 2, 3, 4])"), "invalid type: string \"1\", expected f64");
}

// A whole number written as 6.0 is not accepted for sides. A kind without further data may be
// written as an object holding null, so {"line": null} fits and {"line": 1} does not. Null is no
// shape when creating, but is the second alternative when setting one.
TEST(ShapeArguments, Shapes) {
  constexpr const char* kCreate = "data did not match any variant of untagged enum CreateShapeShape";
  expect_outcomes<nodes::CreateShapeShape>({
      {R"({"kind": "polygon", "sides": 6})", "V1"},
      {R"({"kind": "polygon", "sides": 6.0})", kCreate},
      {R"({"kind": "ellipse"})", "V0"},
      {R"(["ellipse", 0, 360])", "V0"},
      {"[]", kCreate},
      {R"({"kind": "ellipse", "sides": 5})", kCreate},
      {R"({"kind": {"line": null}})", "V3"},
      {R"({"kind": {"line": 1}})", kCreate},
      {R"(["star", 5, 0.5])", "V2"},
      {"null", kCreate},
  });
  expect_outcomes<nodes::SetShapeShape>({
      {"null", "V1"},
      {R"({"kind": "line"})", "V0"},
      {R"({"kind": "hexagon"})", "data did not match any variant of untagged enum SetShapeShape"},
  });
  // The array stops after two numbers, so the last member of the record must come out as nullopt.
  const auto ellipse = params::decode_argument(json_of(R"(["ellipse", 0, 360])"), nodes::CreateShapeShape::read_json);
  ASSERT_TRUE(ellipse);
  EXPECT_EQ(std::get<nodes::CreateShapeShapeV0>(*ellipse), (nodes::CreateShapeShapeV0{{}, 0.0, 360.0, std::nullopt}));
}

// The named origin is accepted as a plain string or as an object holding null, and the point as an
// object or an array. A point without y fits neither alternative.
TEST(ShapeArguments, ScaleOriginAndFactors) {
  constexpr const char* kOrigin = "data did not match any variant of untagged enum ScaleNodesOrigin";
  expect_outcomes<nodes::ScaleNodesOrigin>({
      {R"("centre")", "V0"},
      {R"({"centre": null})", "V0"},
      {R"({"x": 1, "y": 2})", "V1"},
      {"[1, 2]", "V1"},
      {R"({"x": 1})", kOrigin},
      {"null", kOrigin},
  });
  // Too few and too many factors give different texts, and the long case differs again from the
  // four-radius reader's wording.
  expect_outcomes<std::optional<nodes::ScaleNodesFactors>>({
      {"[2, 3]", "ok"},
      {"null", "ok"},
      {"[2]", "invalid length 1, expected a tuple of size 2"},
      {"[2, 3, 4]", "invalid length 3, expected fewer elements in array"},
  });
}

// The colour is a plain record, so its errors name the exact trouble, such as the missing blue.
// The stroke width and parent are unions and answer with one text for each mismatch.
TEST(IconArguments, ParentStrokeWidthAndColour) {
  expect_outcomes<std::optional<assets::CreateIconColor>>({
      {"[1, 0, 0]", "ok"},
      {"[1, 0, 0, null]", "ok"},
      {R"({"red": 1, "green": 0})", "missing field `blue`"},
      {"[1, 0]", "invalid length 2, expected struct CreateIconColor with 4 elements"},
  });
  expect_outcomes<std::optional<assets::CreateIconStrokeWidth>>({
      {"2", "ok"},
      {"null", "ok"},
      {R"("2")", "data did not match any variant of untagged enum CreateIconStrokeWidth"},
  });
  expect_outcomes<std::optional<assets::CreateIconParent>>({
      {R"("")", "ok"},
      {"5", "data did not match any variant of untagged enum CreateIconParent"},
  });
}

}  // namespace
}  // namespace florn::mcp::session_params
