// The top-level records of create_scene_instance and set_node_corner_radius
// decoded from a call's arguments, and the safe-integer reader.

#include <gtest/gtest.h>

#include <string>

#include "mcp/params/schema_generator.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/export_records.hpp"
#include "mcp/session_params/interaction_records.hpp"
#include "mcp/session_params/path_records.hpp"
#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/style_records.hpp"
#include "mcp/session_params/text_records.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// The handle carries its own JSON quotes, so the tests splice it into objects and arrays as a
// finished value.
const std::string kH = R"("0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5")";

// Builds a call that has the required members and neither parent nor name. The rest lands just
// before the closing brace, so it must be empty or begin with a comma.
std::string scene_instance(std::string_view rest) {
  return R"({"target": )" + kH + R"(, "index": 0, "x": 0, "y": 0, "width": 100, "height": 100)" + std::string(rest) +
         "}";
}

TEST(SessionRecords, CreateSceneInstance) {
  const std::string full = scene_instance("");
  // The index is an i64, and 1.0 counts as floating point because of how it is written, so it is
  // refused although its value is whole. The coordinates are doubles and accept a plain 0.
  const std::string float_index = R"({"target": )" + kH + R"(, "index": 1.0, "x": 0, "y": 0, "width": 1, "height": 1})";
  // Both target and index are missing; the error names target, which stands first in the record.
  const std::string no_target = R"({"x": 0, "y": 0, "width": 1, "height": 1})";
  // This object has an unknown member and also lacks target. The unknown member is the one
  // reported, so missing members are looked for later.
  const std::string extra = R"({"scene": 1, "x": 0})";
  // The added text repeats x as a string and gives name a number. The expected error is about
  // name, which sorts before x, although it is written after it.
  const std::string name_first = scene_instance(R"(, "x": "0", "name": 5)");
  const std::string nulls = R"({"target": )" + kH +
                            R"(, "parent": null, "name": null, "index": 0, "x": 0, "y": 0, "width": 1, "height": 1})";
  // An optional member that is absent still counts as a position passed. Target takes the handle,
  // parent is passed over, and index is the first required member without a value. The reported
  // length is therefore 2, although the array holds one element.
  const std::string short_array = "[" + kH + "]";
  // Seven elements stop just short of name. A trailing optional member may simply be left off,
  // while the parent in the middle needs its null.
  const std::string seven = "[" + kH + ", null, 0, 1, 2, 3, 4]";
  // All eight members are filled here and one element is left over. The length reported is that of
  // the whole array, 9.
  const std::string nine = "[" + kH + ", null, 0, 1, 2, 3, 4, \"n\", 5]";
  expect_outcomes<CreateSceneInstance>({
      {full.c_str(), "ok"},
      {nulls.c_str(), "ok"},
      {float_index.c_str(), "invalid type: floating point `1.0`, expected i64"},
      {no_target.c_str(), "missing field `target`"},
      {extra.c_str(),
       "unknown field `scene`, expected one of `target`, `parent`, `index`, `x`, `y`, `width`, `height`, `name`"},
      {name_first.c_str(), "invalid type: integer `5`, expected a string"},
      {"[]", "invalid length 0, expected struct CreateSceneInstance with 8 elements"},
      {short_array.c_str(), "invalid length 2, expected struct CreateSceneInstance with 8 elements"},
      {seven.c_str(), "ok"},
      {nine.c_str(), "invalid length 9, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct CreateSceneInstance"},
  });
  // An explicit null must end as an empty optional, the same as a member that was never sent.
  const auto decoded = params::decode<CreateSceneInstance>(json_of(nulls));
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->parent);
  EXPECT_FALSE(decoded->name);
  // Written back: absent members left out, numbers in float form.
  EXPECT_EQ(testing::text_of(CreateSceneInstance::spec().write(*decoded)),
            R"({"height":1.0,"index":0,"target":)" + kH + R"(,"width":1.0,"x":0.0,"y":0.0})");
}

// Trouble inside the radius comes out as the union's text, while trouble with the record itself,
// such as a missing or unknown member, keeps its precise wording. In the last row "a" passes as a
// node and the complaint is about length, so decoding does not check the shape of a handle.
TEST(SessionRecords, SetNodeCornerRadius) {
  constexpr const char* kRadius = "data did not match any variant of untagged enum ApplyEditsEditsItemV16Radius";
  const std::string one = R"({"node": )" + kH + R"(, "radius": 8})";
  const std::string four = R"({"node": )" + kH + R"(, "radius": [1, 2, 3, 4]})";
  const std::string three = R"({"node": )" + kH + R"(, "radius": [1, 2, 3]})";
  const std::string null = R"({"node": )" + kH + R"(, "radius": null})";
  const std::string node_only = R"({"node": )" + kH + "}";
  const std::string extra = R"({"node": )" + kH + R"(, "radius": 1, "z": 0})";
  const std::string single = "[" + kH + "]";
  expect_outcomes<SetNodeCornerRadius>({
      {one.c_str(), "ok"},
      {four.c_str(), "ok"},
      {three.c_str(), kRadius},
      {null.c_str(), kRadius},
      {"{}", "missing field `node`"},
      {node_only.c_str(), "missing field `radius`"},
      {extra.c_str(), "unknown field `z`, expected `node` or `radius`"},
      {"[]", "invalid length 0, expected struct SetNodeCornerRadius with 2 elements"},
      {single.c_str(), "invalid length 1, expected struct SetNodeCornerRadius with 2 elements"},
      {"[\"a\", 1, 2]", "invalid length 3, expected fewer elements in array"},
  });
}

TEST(SessionRecords, Projects) {
  // Discard is last and optional, so an array of two is complete and an array of one lacks the
  // path. A root must be a string even though it looks like a number.
  expect_outcomes<OpenProject>({
      {R"(["1", "a.florn"])", "ok"},
      {R"({"root": "1", "path": "a.florn", "discard": null})", "ok"},
      {R"(["1"])", "invalid length 1, expected struct OpenProject with 3 elements"},
      {R"(["1", "a.florn", true, 4])", "invalid length 4, expected fewer elements in array"},
      {R"({"root": 1, "path": "a.florn"})", "invalid type: integer `1`, expected a string"},
      {R"({"root": "1"})", "missing field `path`"},
      {R"({"path": "a.florn"})", "missing field `root`"},
      {R"({"root": "1", "path": "a", "discard": 1})", "invalid type: integer `1`, expected a boolean"},
      {"5", "invalid type: integer `5`, expected struct OpenProject"},
  });
  // The array and object forms are two spellings of one record, so they must compare equal and not
  // merely both decode.
  const auto array = params::decode<OpenProject>(json_of(R"(["1", "a.florn"])"));
  const auto object = params::decode<OpenProject>(json_of(R"({"root": "1", "path": "a.florn"})"));
  ASSERT_TRUE(array && object);
  EXPECT_EQ(*array, *object);
  expect_outcomes<SaveProject>({
      {R"({"overwrite": true, "root": "1", "path": "x.florn", "discard": true})",
       "unknown field `discard`, expected one of `root`, `path`, `overwrite`"},
  });
  expect_outcomes<NewProject>({
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"discard": null})", "ok"},
      {R"({"title": "x"})", "unknown field `title`, expected `name` or `discard`"},
  });
  // A null discard leaves nothing behind: the result equals a record in which no member was set.
  EXPECT_EQ(params::decode<NewProject>(json_of(R"({"discard": null})")), NewProject{});
  // Having no members does not mean that input is ignored. An unknown name and a surplus array
  // element are both errors, and the text for the name has its own wording because there is
  // nothing to list.
  expect_outcomes<GetStyles>({
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"style": "x"})", "unknown field `style`, there are no fields"},
      {"[1]", "invalid length 1, expected fewer elements in array"},
  });

  // The whole schema is compared as text, so the order of its keys matters. They are expected in
  // sorted order, which puts $schema ahead of additionalProperties.
  const std::string meta = R"("$schema":"https://json-schema.org/draft/2020-12/schema")";
  EXPECT_EQ(testing::text_of(*params::input_schema_for<GetStyles>()),
            "{" + meta + R"(,"additionalProperties":false,"properties":{},"type":"object"})");
  // With no required members the key is left out altogether instead of holding an empty array, and
  // find answers nullptr for it.
  EXPECT_EQ(params::input_schema_for<NewProject>()->find("required"), nullptr);
  // Both records build root and path with the same helpers, so one set of expectations covers the
  // two schemas. A change to the shared root form shows up in both.
  for (const auto& schema : {params::input_schema_for<OpenProject>(), params::input_schema_for<SaveProject>()}) {
    EXPECT_EQ(testing::text_of(*schema->find("required")), R"(["root","path"])");
    EXPECT_EQ(testing::text_of(*schema->find("properties")->find("root")),
              R"({"description":"Opaque id from list_project_roots. Never a filesystem path.","maxLength":10,)"
              R"("pattern":"^[1-9]\\d*$","type":"string"})");
  }
}

// In array form the outer brackets are the record and the inner ones the list of edits. So [[]] is
// a call with no edits, [] is a call without its one member, and [[], []] has an element too many.
// An edit that fits no alternative gives the union's text without saying which edit failed.
TEST(SessionRecords, ApplyEdits) {
  expect_outcomes<ApplyEdits>({
      {R"({"edits": []})", "ok"},
      {"[[]]", "ok"},
      {"[]", "invalid length 0, expected struct ApplyEdits with 1 element"},
      {"[[], []]", "invalid length 2, expected fewer elements in array"},
      {R"({"edits": {}})", "invalid type: map, expected a sequence"},
      {R"({"edits": [{"kind": "deleteNode", "node": "n"}]})",
       "data did not match any variant of untagged enum ApplyEditsEditsItem"},
  });
  const auto schema = params::input_schema_for<ApplyEdits>();
  // This is a reference into the schema, which stays in a local for as long as the checks below
  // use it.
  const json::Value& edits = *schema->find("properties")->find("edits");
  EXPECT_EQ(testing::text_of(*edits.find("description")), R"("Applied in order, as one entry in the undo history.")");
  EXPECT_EQ(testing::text_of(*edits.find("maxItems")), "256");
  // No minimum is published, in keeping with the empty list accepted above.
  EXPECT_EQ(edits.find("minItems"), nullptr);
}

// Unlike the i64 members of the records, this reader accepts 2.0, because it judges the value and
// not the spelling.
TEST(SessionRecords, SafeInteger) {
  const auto read = [](std::string_view text) {
    return testing::outcome_of(params::decode_argument(json_of(text), &params::read_safe_integer));
  };
  // The limits are 2^53 - 1 and its negative, the ends of the range in which a double tells each
  // whole number from its neighbours. Both ends are included.
  for (std::string_view ok : {"0", "2.0", "-1", "9007199254740991", "-9007199254740991"}) {
    EXPECT_EQ(read(ok), "ok") << ok;
  }
  // These fail for two reasons that share one text: 2.5 has a fraction, while the others are whole
  // but too large. The values one step past each limit pin the boundary exactly.
  for (std::string_view refused : {"2.5", "9007199254740992", "1e300", "-9007199254740992"}) {
    EXPECT_EQ(read(refused), "expected a safe integer") << refused;
  }
  // The expected type is f64, which shows that the number is read as a double before it is tested
  // for being a safe integer.
  EXPECT_EQ(read(R"("2")"), R"(invalid type: string "2", expected f64)");
  const auto two = params::decode_argument(json_of("2.0"), &params::read_safe_integer);
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, 2);
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

TEST(SessionRecords, Structure) {
  // Parent comes first and is optional, so [null] has dealt with one position and fails at x. The
  // complete array needs that null to keep the later values in their places.
  expect_outcomes<CreateText>({
      {"[null]", "invalid length 1, expected struct CreateText with 5 elements"},
      {R"([null, 0, 0, 12, "Hi"])", "ok"},
  });
  // Even an empty array reports length 1, since the absent parent is passed over before x is found
  // missing. A parent of the wrong type gives the text of the union that describes parents.
  expect_outcomes<CreateFrame>({
      {R"({"parent": 3, "x": 0, "y": 0, "width": 1, "height": 1})",
       "data did not match any variant of untagged enum ApplyEditsEditsItemV0Parent"},
      {R"({"parent": null, "x": 0, "y": 0, "width": 1, "height": 1, "name": null})", "ok"},
      {"[]", "invalid length 1, expected struct CreateFrame with 6 elements"},
  });
  // The index may be left out and may be negative as far as decoding goes, but a fraction is
  // refused.
  expect_outcomes<CreateScene>({
      {R"({"name": "S", "index": 2.5})", "invalid type: floating point `2.5`, expected i64"},
      {R"({"name": "S", "index": -1})", "ok"},
      {R"(["S"])", "ok"},
  });
  // An order without data may be written as an object with a null value. Any other value in that
  // place, such as 1, is an error that asks for a unit.
  const std::string front = R"({"node": )" + kH + R"(, "order": {"front": null}})";
  const std::string front_one = R"({"node": )" + kH + R"(, "order": {"front": 1}})";
  expect_outcomes<RestackNode>({
      {front.c_str(), "ok"},
      {front_one.c_str(), "invalid type: integer `1`, expected unit"},
      {R"({"node": "n", "order": "top"})", "unknown variant `top`, expected one of `forward`, `backward`, `front`, `back`"},
  });
  // Decoding without an error is not enough here, so the object spelling is also checked to give
  // the Front value itself.
  EXPECT_EQ(params::decode<RestackNode>(json_of(front))->order, RestackNodeOrder::Front);
  const std::string extra = R"({"node": )" + kH + R"(, "z": 0})";
  expect_outcomes<DeleteNode>({
      {extra.c_str(), "unknown field `z`, expected `node`"},
      {"[]", "invalid length 0, expected struct DeleteNode with 1 element"},
  });
  // Null stands for absence in optional members, but this name is required, so null is just a
  // value of the wrong type.
  expect_outcomes<RenameScene>({{R"({"scene": "s", "name": null})", "invalid type: null, expected a string"}});
  expect_outcomes<RenameNode>({{R"(["n"])", "invalid length 1, expected struct RenameNode with 2 elements"}});

  const auto text = params::input_schema_for<CreateText>();
  EXPECT_EQ(testing::text_of(*text->find("properties")->find("size")),
            R"({"description":"Type size in scene units.","exclusiveMinimum":0,"maximum":10000,"type":"number"})");
  // The schema lists the plain string names, although the reader above also takes the object
  // spelling.
  EXPECT_EQ(testing::text_of(*params::input_schema_for<RestackNode>()->find("properties")->find("order")),
            R"({"enum":["forward","backward","front","back"],"type":"string"})");
  EXPECT_EQ(testing::text_of(*params::input_schema_for<CreateScene>()->find("required")), R"(["name"])");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

TEST(SessionRecords, NodeProperties) {
  // Null and absence differ for this member: null is accepted as a value, while leaving scroll out
  // is a missing field.
  const std::string null_scroll = R"({"node": )" + kH + R"(, "scroll": null})";
  const std::string no_scroll = R"({"node": )" + kH + "}";
  expect_outcomes<SetFrameScroll>({
      {null_scroll.c_str(), "ok"},
      {no_scroll.c_str(), "missing field `scroll`"},
      {R"({"node": "n", "scroll": "diagonal"})", "data did not match any variant of untagged enum SetFrameScrollScroll"},
  });
  // The variant's second alternative, index 1, is the null one. This confirms that null was stored
  // as a choice and not mistaken for an axis.
  EXPECT_EQ(params::decode<SetFrameScroll>(json_of(null_scroll))->scroll.index(), 1u);
  const std::string short_constraints = "[" + kH + "]";
  // After the node, the optional position is passed over and constraints is found missing, which
  // gives length 2. An empty constraints object would itself have been acceptable, as its members
  // are optional.
  expect_outcomes<SetConstraints>({
      {short_constraints.c_str(), "invalid length 2, expected struct SetConstraints with 3 elements"},
      {R"({"node": "n", "constraints": {}, "z": 1})", "unknown field `z`, expected one of `node`, `position`, `constraints`"},
      {R"({"node": "n", "position": "absolute", "constraints": {"horizontal": "scale"}})", "ok"},
  });
  const std::string only_node = R"({"node": )" + kH + "}";
  const std::string null_layout = R"({"node": )" + kH + R"(, "autoLayout": null})";
  expect_outcomes<SetAutoLayout>({{only_node.c_str(), "ok"}, {null_layout.c_str(), "ok"}});
  // Here, in contrast to scroll, null and absence must decode to the same record, since both take
  // the layout away.
  EXPECT_EQ(params::decode<SetAutoLayout>(json_of(only_node)), params::decode<SetAutoLayout>(json_of(null_layout)));
  expect_outcomes<SetNodeEffects>({
      {R"({"node": "n", "effects": {}})", "invalid type: map, expected a sequence"},
      {R"({"node": "n", "effects": []})", "ok"},
      {"7", "invalid type: integer `7`, expected struct SetNodeEffects"},
  });
  expect_outcomes<SetNodeFill>({{R"(["n"])", "invalid length 1, expected struct SetNodeFill with 2 elements"}});
  // An empty list is valid input, and as the list is the whole stack it describes a node without
  // strokes.
  expect_outcomes<SetNodeStrokes>({{R"({"node": "n", "strokes": []})", "ok"}});
  // The format is a named value inside a plain record, so the error lists the accepted names
  // instead of a union's general text.
  expect_outcomes<SetNodeExports>({{R"({"node": "n", "exports": [{"format": "gif", "scale": 1}]})",
                                    "unknown variant `gif`, expected one of `png`, `jpeg`, `webp`, `pdf`"}});
  // The mode may be left out, so an empty object is a valid width.
  expect_outcomes<SetSizing>({{R"({"node": "n", "sizing": {"width": {}, "height": {"mode": "hug"}}})", "ok"}});

  EXPECT_EQ(testing::text_of(*params::input_schema_for<SetConstraints>()->find("required")), R"(["node","constraints"])");
  EXPECT_EQ(testing::text_of(*params::input_schema_for<SetAutoLayout>()->find("required")), R"(["node"])");
  const auto effects = params::input_schema_for<SetNodeEffects>();
  EXPECT_EQ(testing::text_of(*effects->find("properties")->find("effects")->find("description")),
            R"("Applied bottom to top, as the inspector lists them in reverse.")");
  EXPECT_EQ(testing::text_of(*params::input_schema_for<SetFrameScroll>()->find("properties")->find("scroll")),
            R"({"anyOf":[{"enum":["horizontal","vertical","both"],"type":"string"},{"type":"null"}]})");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

// The three arguments are JSON texts and not values: a string must bring its own quotes, and a
// number can be passed in the exact spelling under test, such as 2.0. The height, root and path
// are fixed.
std::string export_png(std::string_view width, std::string_view target, std::string_view background) {
  return R"({"target": )" + std::string(target) + R"(, "width": )" + std::string(width) +
         R"(, "height": 10, "background": )" + std::string(background) + R"(, "root": "1", "path": "a.png"})";
}

TEST(SessionRecords, ExportAndImport) {
  const std::string scene = R"({"type": "scene", "scene": )" + kH + "}";
  const std::string clear = R"({"type": "transparent"})";
  // The inputs are assembled at run time, so the table holds strings that own their text for the
  // length of the loop.
  const std::string cases[][2] = {
      {export_png("10", scene, clear), "ok"},
      {export_png("2.0", scene, clear), "invalid type: floating point `2.0`, expected i64"},
      {export_png("18446744073709551615", scene, clear),
       "invalid value: integer `18446744073709551615`, expected i64"},
      {export_png("10", R"({"type": "node", "scene": )" + kH + "}", clear),
       "data did not match any variant of untagged enum ExportPngTarget"},
      {export_png("10", scene, R"({"type": "solid", "color": {"red": 1, "green": 0.5, "blue": 0, "alpha": 1}})"),
       "data did not match any variant of untagged enum ExportPngBackground"},
      {export_png("10", scene, R"({"type": "solid", "color": {"red": 1, "green": 0.5, "blue": 0}})"), "ok"},
  };
  for (const auto& [input, outcome] : cases) {
    EXPECT_EQ(testing::argument_outcome<ExportPng>(input), outcome) << input;
  }
  // Scene and node take the two handles, then three optional members are passed over until root is
  // found missing at position 5. The record allows 8 elements, but the text reports how far
  // reading came.
  const std::string short_node = "[" + kH + ", " + kH + "]";
  const std::string gif = R"({"scene": "s", "node": "n", "root": "1", "path": "a", "format": "gif"})";
  expect_outcomes<ExportNode>({
      {short_node.c_str(), "invalid length 5, expected struct ExportNode with 8 elements"},
      {gif.c_str(), "unknown variant `gif`, expected one of `png`, `jpeg`, `webp`, `pdf`"},
      {R"({"scene": "s", "node": "n", "root": "1", "path": "a"})", "ok"},
  });
  // In the array of two, the absent parent is counted before index is found missing, giving length
  // 3. The array of six leaves off just the name.
  expect_outcomes<ImportPng>({
      {R"({"root": "1", "relative": "a.png", "parent": 5, "index": 0, "x": 0, "y": 0})",
       "data did not match any variant of untagged enum ImportPngParent"},
      {R"(["1", "a.png", null, 0, 1, 2])", "ok"},
      {R"(["1", "a.png"])", "invalid length 3, expected struct ImportPng with 7 elements"},
  });

  const auto png = params::input_schema_for<ExportPng>();
  // The members are listed in the record's own order, not sorted as the keys of an object are.
  EXPECT_EQ(testing::text_of(*png->find("required")), R"(["target","width","height","background","root","path"])");
  EXPECT_EQ(testing::text_of(*png->find("properties")->find("width")), R"({"maximum":8192,"minimum":1,"type":"integer"})");
  const auto node = params::input_schema_for<ExportNode>();
  EXPECT_EQ(testing::text_of(*node->find("required")), R"(["scene","node","root","path"])");
  EXPECT_EQ(testing::text_of(*node->find("properties")->find("background")->find("default")), R"({"type":"transparent"})");
  EXPECT_EQ(testing::text_of(*node->find("properties")->find("format")),
            R"({"description":"Explicit encoder; PDF uses one scene unit per point and needs no stored setting.",)"
            R"("enum":["png","jpeg","webp","pdf"],"type":"string"})");
  const auto image = params::input_schema_for<ImportPng>();
  // The parent's default of null is published next to a form that allows null, and parent is
  // missing from the required list below.
  EXPECT_EQ(testing::text_of(*image->find("properties")->find("parent")),
            R"({"anyOf":[{"pattern":"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$",)"
            R"("type":"string"},{"type":"null"}],"default":null})");
  EXPECT_EQ(testing::text_of(*image->find("required")), R"(["root","relative","index","x","y"])");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

TEST(SessionRecords, StylesAndOverrides) {
  // The optional slot comes first, so an empty array fails at node with length 1, and an array
  // that sets no slot must begin with null.
  expect_outcomes<SetNodeStyle>({
      {"[]", "invalid length 1, expected struct SetNodeStyle with 3 elements"},
      {R"({"node": "n", "style": "s"})", "ok"},
      {R"([null, "n", "s"])", "ok"},
  });
  // The accepted spelling is color, and the British one is an unknown variant. The second row puts
  // slot first in the object, where order does not matter.
  expect_outcomes<ClearNodeStyle>({
      {R"({"node": "n", "kind": "colour"})", "unknown variant `colour`, expected one of `color`, `text`, `effect`"},
      {R"({"slot": "stroke", "node": "n", "kind": "color"})", "ok"},
  });
  // The kind decides which members go with it. Paints belong to color, so pairing them with text
  // fits no alternative, even though each part is valid on its own.
  expect_outcomes<CreateStyle>({
      {R"({"name": "a", "value": {"kind": "text", "paints": []}})",
       "data did not match any variant of untagged enum CreateStyleValue"},
      {R"({"name": "a", "value": {"kind": "color", "paints": []}})", "ok"},
  });
  // The key is written with a space, "corner radius"; the camel-case spelling matches none of the
  // alternatives.
  expect_outcomes<SetOverride>({
      {R"({"instance": "i", "path": ["n"], "value": {"key": "cornerRadius", "corners": [1, 2, 3, 4]}})",
       "data did not match any variant of untagged enum SetOverrideValue"},
      {R"({"instance": "i", "path": ["n"], "value": {"key": "corner radius", "corners": [1, 2, 3, 4]}})", "ok"},
  });
  EXPECT_EQ(testing::text_of(*params::input_schema_for<SetNodeStyle>()->find("required")), R"(["node","style"])");
  const auto override_schema = params::input_schema_for<SetOverride>();
  EXPECT_EQ(testing::text_of(*override_schema->find("properties")->find("path")->find("minItems")), "1");
  // Each kind of override value has its own entry under oneOf, so adding or removing a kind
  // changes this count.
  EXPECT_EQ(override_schema->find("properties")->find("value")->find("oneOf")->as_array().size(), 5u);
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

// A span's array form follows the order in the error text: text, family, size, weight, style,
// color, letterSpacing. The second input skips the weight with null and leaves the letter spacing
// off the end. Spans are plain records, so the unknown member is named instead of being hidden
// behind a union's text.
TEST(SessionRecords, Text) {
  expect_outcomes<SetTextSpans>({
      {R"({"node": "n", "spans": [{"text": "a", "family": "F", "size": 1, "color": [0, 0, 0], "underline": true}]})",
       "unknown field `underline`, expected one of `text`, `family`, `size`, `weight`, `style`, `color`, "
       "`letterSpacing`"},
      {R"({"node": "n", "spans": [["a", "F", 12, null, "italic", [0, 0, 0]]]})", "ok"},
  });
  // A line height of kind multiple needs its value, and without one it fits no alternative. A
  // style with no members at all is still valid.
  expect_outcomes<SetTextStyle>({
      {R"({"node": "n", "style": {"lineHeight": {"kind": "multiple"}}})",
       "data did not match any variant of untagged enum SetTextStyleStyleLineHeight"},
      {R"({"node": "n", "style": {}})", "ok"},
  });
  expect_outcomes<SetNodeText>({{R"(["n"])", "invalid length 1, expected struct SetNodeText with 2 elements"}});
  const auto spans = params::input_schema_for<SetTextSpans>();
  const json::Value& list = *spans->find("properties")->find("spans");
  EXPECT_EQ(testing::text_of(*list.find("description")), R"("In reading order. Concatenated, they are the paragraph's text.")");
  // The requirements of a span are found under items, one level below the list itself.
  EXPECT_EQ(testing::text_of(*list.find("items")->find("required")), R"(["text","family","size","color"])");
  EXPECT_EQ(params::input_schema_for<SetTextStyle>()->find("properties")->find("style")->find("required"), nullptr);
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

TEST(SessionRecords, Paths) {
  const std::string subpaths = R"([{"start": [0, 0], "closed": true, "segments": [["line", [1, 1]]]}])";
  // Reads as parent, index 3, x 10, y 20 and the contours. The array ends there, so the three
  // remaining members stay absent, as checked below.
  const std::string positional = "[" + kH + ", 3, 10, 20, " + subpaths + "]";
  // A colour given by name is refused. The error names the fill's union, although the fill is one
  // optional member of a larger record.
  const std::string red = R"({"index": 0, "x": 0, "y": 0, "subpaths": )" + subpaths + R"(, "fill": "red"})";
  expect_outcomes<CreatePath>({
      {positional.c_str(), "ok"},
      {"[null]", "invalid length 1, expected struct CreatePath with 8 elements"},
      {red.c_str(), "data did not match any variant of untagged enum CreatePathFill"},
  });
  const auto path = params::decode<CreatePath>(json_of(positional));
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->fill || path->stroke || path->name);
  EXPECT_EQ(path->index, 3);
  // The first element of the array form is itself the array of nodes, which is why the brackets
  // are doubled.
  expect_outcomes<CombinePaths>({
      {R"({"nodes": ["a", "b"], "operation": "xor"})",
       "unknown variant `xor`, expected one of `union`, `subtract`, `intersect`, `exclude`"},
      {R"([["a", "b"], "union"])", "ok"},
  });
  const auto schema = params::input_schema_for<CreatePath>();
  EXPECT_EQ(testing::text_of(*schema->find("required")), R"(["index","x","y","subpaths"])");
  // The stroke may be null, so its form is a choice, and the first entry is the one that describes
  // a real stroke. The width must be above 0 and below 1000000, with both ends excluded.
  EXPECT_EQ(testing::text_of(*schema->find("properties")->find("stroke")->find("anyOf")->as_array()[0].find("properties")->find("width")),
            R"({"exclusiveMaximum":1000000,"exclusiveMinimum":0,"type":"number"})");
  EXPECT_EQ(testing::text_of(*params::input_schema_for<CombinePaths>()->find("properties")->find("nodes")->find("minItems")),
            "2");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

// A transition is demanded even for an action that just closes an overlay. In the last row the
// trigger, action and transition are missing too, but the bad index is reported first, since
// values are read before absences are noticed.
TEST(SessionRecords, AddInteraction) {
  expect_outcomes<AddInteraction>({
      {R"({"node": "n", "index": 0, "trigger": {"type": "click"}, "action": {"type": "closeOverlay"}})",
       "missing field `transition`"},
      {R"({"node": "n", "index": 0, "trigger": {"type": "click"}, "action": {"type": "closeOverlay"},
           "transition": {"durationMs": 300, "easing": "linear"}})",
       "ok"},
      {R"({"node": "n", "index": 0.5})", "invalid type: floating point `0.5`, expected i64"},
  });
}

// Generated valid records of every session record: written back as an
// argument object, printed, parsed and decoded again, they come back equal.
template <typename T>
void expect_round_trip(std::string_view text) {
  const auto decoded = params::decode<T>(json_of(text));
  // A failed assertion here leaves this helper and not the calling test, so the remaining records
  // are still tried. It also keeps the lines below from using a result that holds an error.
  ASSERT_TRUE(decoded) << text << ": " << decoded.error().message();
  const std::string written = testing::text_of(T::spec().write(*decoded));
  const auto again = params::decode<T>(json_of(written));
  ASSERT_TRUE(again) << written << ": " << again.error().message();
  // The records are compared and not the texts, because writing changes the spelling: a width sent
  // as 1 is written as 1.0, keys are sorted and absent members are dropped.
  EXPECT_EQ(*again, *decoded) << written;
}

TEST(SessionRecords, ArgumentObjectsDecodeBackEqual) {
  const std::string h = kH;
  expect_round_trip<OpenProject>(R"({"root": "1", "path": "a.florn", "discard": true})");
  expect_round_trip<NewProject>(R"({"name": "N"})");
  expect_round_trip<SaveProject>(R"({"root": "12", "path": "b.florn"})");
  expect_round_trip<GetStyles>("{}");
  expect_round_trip<ExportPng>(export_png("64", R"({"type": "artboard", "scene": )" + h + R"(, "node": )" + h + "}",
                                          R"({"type": "solid", "color": {"red": 0.1, "green": 0.2, "blue": 0.3}})"));
  expect_round_trip<ExportNode>(R"({"scene": "s", "node": "n", "setting": 2, "format": "pdf", "background": {"type": "transparent"}, "root": "1", "path": "a.pdf", "overwrite": false})");
  expect_round_trip<ImportPng>(R"({"root": "1", "relative": "a.png", "parent": null, "index": 4, "x": 0.5, "y": -3, "name": "I"})");
  expect_round_trip<ApplyEdits>(R"({"edits": [{"kind": "moveNode", "node": "n", "x": 1, "y": 2}, {"kind": "reparentNode", "node": "n", "index": -1}]})");
  expect_round_trip<CreateFrame>(R"({"parent": "p", "x": 1.5, "y": 2, "width": 3, "height": 4, "name": "F"})");
  expect_round_trip<CreateText>(R"({"x": 0, "y": 0, "size": 12, "content": "Hi"})");
  expect_round_trip<CreateScene>(R"({"name": "S", "index": 2})");
  // The extra members go in through the helper's tail, so both optional members are present for
  // this trip.
  expect_round_trip<CreateSceneInstance>(scene_instance(R"(, "parent": "p", "name": "I")"));
  expect_round_trip<DeleteNode>(R"({"node": "n"})");
  expect_round_trip<RenameNode>(R"({"node": "n", "name": "m"})");
  expect_round_trip<RenameScene>(R"({"scene": "s", "name": "m"})");
  expect_round_trip<RestackNode>(R"({"node": "n", "order": "back"})");
  expect_round_trip<CreateStyle>(R"({"name": "E", "value": {"kind": "effect", "effects": [{"kind": "drop shadow", "offsetX": 0, "offsetY": 2, "blur": 4, "color": {"red": 0, "green": 0, "blue": 0, "alpha": 0.5}}]}})");
  expect_round_trip<SetStyle>(R"({"style": "s", "value": {"kind": "text", "text": {"family": "F", "size": 12, "weight": "semi bold", "color": [0, 0, 0]}}})");
  expect_round_trip<SetNodeStyle>(R"({"slot": "text", "node": "n", "style": "s"})");
  expect_round_trip<ClearNodeStyle>(R"({"node": "n", "kind": "effect"})");
  expect_round_trip<SetOverride>(R"({"instance": "i", "path": ["a", "b"], "value": {"key": "opacity", "opacity": 0.25}})");
  expect_round_trip<SetTextStyle>(R"({"node": "n", "style": {"lineHeight": {"kind": "absolute", "value": 24}, "resize": "auto height"}})");
  expect_round_trip<SetTextSpans>(R"({"node": "n", "spans": [{"text": "a", "family": "F", "size": 9, "color": [1, 0, 0, 1], "letterSpacing": -1}]})");
  expect_round_trip<SetNodeText>(R"({"node": "n", "content": "c"})");
  expect_round_trip<CreatePath>(R"({"index": 0, "x": 1, "y": 2, "subpaths": [{"start": [0, 0], "closed": false, "segments": [{"type": "cubic", "control1": [0, 1], "control2": [1, 1], "to": [1, 0]}]}], "fill": [1, 1, 1], "stroke": {"color": [0, 0, 0], "width": 2}})");
  expect_round_trip<CombinePaths>(R"({"nodes": ["a", "b"], "operation": "exclude", "name": "X"})");
  expect_round_trip<SetSizing>(R"({"node": "n", "sizing": {"width": {"mode": "fill", "min": 10, "max": null}, "height": {}}})");
  expect_round_trip<SetConstraints>(R"({"node": "n", "position": "auto", "constraints": {"vertical": "stretch"}})");
  expect_round_trip<SetAutoLayout>(R"({"node": "n", "autoLayout": {"direction": "vertical", "gap": 8, "padding": {"top": 1}, "wrap": true}})");
  expect_round_trip<SetFrameScroll>(R"({"node": "n", "scroll": "both"})");
  // The null has to be written out. If it were dropped like an absent optional member, the second
  // decoding would fail with a missing scroll.
  expect_round_trip<SetFrameScroll>(R"({"node": "n", "scroll": null})");
  expect_round_trip<SetNodeFill>(R"({"node": "n", "colors": [{"red": 1, "green": 0, "blue": 0}]})");
  expect_round_trip<SetNodeStrokes>(R"({"node": "n", "strokes": [{"paints": [{"type": "solid", "color": [0, 0, 0]}], "width": 1, "alignment": "inside", "dashes": [2, 1]}]})");
  expect_round_trip<SetNodeEffects>(R"({"node": "n", "effects": [{"kind": "layer blur", "radius": 3, "enabled": false}]})");
  expect_round_trip<SetNodeExports>(R"({"node": "n", "exports": [{"format": "webp", "scale": 2, "suffix": "@2x"}]})");
  // The four-number alternative is used because it is the one with its own reading and writing
  // code; its numbers must return in the same order.
  expect_round_trip<SetNodeCornerRadius>(R"({"node": "n", "radius": [1, 2, 3, 4]})");
  expect_round_trip<AddInteraction>(R"({"node": "n", "index": 1, "trigger": {"type": "afterDelay", "ms": 500}, "action": {"type": "navigate", "to": {"type": "back"}}, "transition": {"kind": "push", "durationMs": 300, "easing": "ease in"}})");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
