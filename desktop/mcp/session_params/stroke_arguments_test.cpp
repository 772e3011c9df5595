// Strokes: set_node_strokes reports each fault in its own words; the
// optional strokes behind a union report only the union's name.

#include "mcp/session_params/stroke_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/nodes/node_strokes.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// The cases with an inner array read a stroke by position: [[], 2, "inside"] is enough because the
// last five members are optional, two values fall short of the three required, and a ninth has no
// member to go to. Empty paints pass although the spec asks for at least one, because reading
// leaves that limit alone.
TEST(StrokeArguments, StrokesOfSetNodeStrokes) {
  // The message lists the members in the order of the spec, so adding, renaming or moving one
  // there changes this text.
  constexpr const char* kMembers =
      "unknown field `color`, expected one of `paints`, `width`, `alignment`, `cap`, `join`, `miterLimit`, "
      "`dashes`, `dashOffset`";
  // In the `Round` case the width "2" comes before cap in both the text and the spec, yet cap is
  // the fault reported. A word may also be written as a one-key map holding null, as {"round":
  // null} shows. Null is fine for the optional join but refused for the required alignment.
  expect_outcomes<std::vector<SetNodeStrokesStrokesItem>>({
      {"[]", "ok"},
      {"null", "invalid type: null, expected a sequence"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[5]", "invalid type: integer `5`, expected struct SetNodeStrokesStrokesItem"},
      {"[null]", "invalid type: null, expected struct SetNodeStrokesStrokesItem"},
      {"[{}]", "missing field `paints`"},
      {R"([{"paints": [], "alignment": "inside"}])", "missing field `width`"},
      {R"([{"paints": [], "width": 1}])", "missing field `alignment`"},
      {R"([{"paints": [], "width": 1, "alignment": "inside"}])", "ok"},
      {R"([{"paints": [], "width": 1, "alignment": "inside", "color": 1}])", kMembers},
      {R"([{"width": "2", "cap": "Round", "paints": [], "alignment": "inside"}])",
       "unknown variant `Round`, expected one of `butt`, `round`, `square`"},
      {R"([[[], 2, "inside"]])", "ok"},
      {R"([[[], 2]])", "invalid length 2, expected struct SetNodeStrokesStrokesItem with 8 elements"},
      {R"([[[], 2, "inside", null, null, null, null, null, 1]])",
       "invalid length 9, expected fewer elements in array"},
      {R"([{"paints": [], "width": 1, "alignment": "inside", "dashes": [1, null]}])",
       "invalid type: null, expected f64"},
      {R"([{"paints": [], "width": 1, "alignment": "inside", "dashes": "1 2"}])",
       "invalid type: string \"1 2\", expected a sequence"},
      {R"([{"paints": [], "width": null, "alignment": "inside"}])", "invalid type: null, expected f64"},
      {R"([{"paints": [], "width": 1, "alignment": null}])", "invalid type: null, expected string or map"},
      {R"([{"paints": [], "width": 1, "alignment": "inside", "cap": {"round": null}, "join": null}])", "ok"},
      {R"([{"paints": [{"type": "solid"}], "width": 1, "alignment": "inside"}])",
       "data did not match any variant of untagged enum ApplyEditsEditsItemV14PaintsItem"},
  });
}

TEST(StrokeArguments, DashesTellAbsentFromEmpty) {
  // Splices the given text in as dashes and returns what was decoded. The width of -3 lies below
  // the spec's range of 0 to 1000000 and still decodes, which pins down that the range is not
  // applied while reading.
  const auto read = [](const char* dashes) {
    const std::string text = std::string(R"({"paints": [], "width": -3, "alignment": "inside", "dashes": )") +
                             dashes + "}";
    auto stroke = params::decode_argument(json_of(text), SetNodeStrokesStrokesItem::spec().reader());
    EXPECT_TRUE(stroke);
    EXPECT_EQ(stroke->width, -3.0);
    return stroke->dashes;
  };
  // null gives no list and [] gives an empty one, so a caller can tell "not given" from "no
  // dashes"; the stated default is not filled in for null.
  EXPECT_EQ(read("null"), std::nullopt);
  EXPECT_EQ(read("[]"), std::vector<double>{});
  EXPECT_EQ(read("[4, 2.5]"), (std::vector<double>{4, 2.5}));
}

TEST(StrokeArguments, OptionalStrokesReportOnlyTheirUnion) {
  constexpr const char* kStroke = "data did not match any variant of untagged enum SetNodeStrokeStroke";
  // The same `Round` that set_node_strokes reports by word is reduced here to the union's name, as
  // are wrong types and the missing width in the last case.
  expect_outcomes<std::optional<nodes::SetNodeStrokeStroke>>({
      {"null", "ok"},
      {"5", kStroke},
      {R"("x")", kStroke},
      {R"({"colors": [[1, 0, 0]], "width": 1, "alignment": "center"})", "ok"},
      {R"({"colors": [[1, 0, 0]], "width": 1, "alignment": "center", "cap": "Round"})", kStroke},
      {R"({"colors": [], "alignment": "center"})", kStroke},
  });
  expect_outcomes<std::optional<nodes::SetNodeStrokePaintsStroke>>({
      {R"({"paints": [{"type": "solid", "color": [1, 0, 0]}], "width": 1, "alignment": "center"})", "ok"},
      {R"({"paints": [{"type": "solid"}], "width": 1, "alignment": "center"})",
       "data did not match any variant of untagged enum SetNodeStrokePaintsStroke"},
  });
  constexpr const char* kPath = "data did not match any variant of untagged enum CreatePathStroke";
  // A stroke and its colour can both be positional: in [[1, 0, 0], 2, 3] the inner array is the
  // colour and 2 the width, which leaves 3 without a member, so no variant matches.
  expect_outcomes<std::optional<CreatePathStroke>>({
      {"null", "ok"},
      {R"([{"red": 1, "green": 0, "blue": 0}, 2])", "ok"},
      {R"({"color": [1, 0, 0]})", kPath},
      {R"([[1, 0, 0], 2, 3])", kPath},
  });
  const auto stroke = params::decode_argument(json_of(R"([[1, 0, 0], 2.5])"), CreatePathStroke::read_json);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(std::get<CreatePathStrokeV0>(*stroke).width, 2.5);
}

}  // namespace
}  // namespace florn::mcp::session_params
