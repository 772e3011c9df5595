// The top-level records of create_scene_instance and set_node_corner_radius
// decoded from a call's arguments, and the safe-integer reader.

#include <gtest/gtest.h>

#include <string>

#include "mcp/params/schema_generator.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

const std::string kH = R"("0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5")";

std::string scene_instance(std::string_view rest) {
  return R"({"target": )" + kH + R"(, "index": 0, "x": 0, "y": 0, "width": 100, "height": 100)" + std::string(rest) +
         "}";
}

TEST(SessionRecords, CreateSceneInstance) {
  const std::string full = scene_instance("");
  const std::string float_index = R"({"target": )" + kH + R"(, "index": 1.0, "x": 0, "y": 0, "width": 1, "height": 1})";
  const std::string no_target = R"({"x": 0, "y": 0, "width": 1, "height": 1})";
  const std::string extra = R"({"scene": 1, "x": 0})";
  const std::string name_first = scene_instance(R"(, "x": "0", "name": 5)");
  const std::string nulls = R"({"target": )" + kH +
                            R"(, "parent": null, "name": null, "index": 0, "x": 0, "y": 0, "width": 1, "height": 1})";
  const std::string short_array = "[" + kH + "]";
  const std::string seven = "[" + kH + ", null, 0, 1, 2, 3, 4]";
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
  const auto decoded = params::decode<CreateSceneInstance>(json_of(nulls));
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->parent);
  EXPECT_FALSE(decoded->name);
  // Written back: absent members left out, numbers in float form.
  EXPECT_EQ(testing::text_of(CreateSceneInstance::spec().write(*decoded)),
            R"({"height":1.0,"index":0,"target":)" + kH + R"(,"width":1.0,"x":0.0,"y":0.0})");
}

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
  EXPECT_EQ(params::decode<NewProject>(json_of(R"({"discard": null})")), NewProject{});
  expect_outcomes<GetStyles>({
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"style": "x"})", "unknown field `style`, there are no fields"},
      {"[1]", "invalid length 1, expected fewer elements in array"},
  });

  const std::string meta = R"("$schema":"https://json-schema.org/draft/2020-12/schema")";
  EXPECT_EQ(testing::text_of(*params::input_schema_for<GetStyles>()),
            "{" + meta + R"(,"additionalProperties":false,"properties":{},"type":"object"})");
  EXPECT_EQ(params::input_schema_for<NewProject>()->find("required"), nullptr);
  for (const auto& schema : {params::input_schema_for<OpenProject>(), params::input_schema_for<SaveProject>()}) {
    EXPECT_EQ(testing::text_of(*schema->find("required")), R"(["root","path"])");
    EXPECT_EQ(testing::text_of(*schema->find("properties")->find("root")),
              R"({"description":"Opaque id from list_project_roots. Never a filesystem path.","maxLength":10,)"
              R"("pattern":"^[1-9]\d*$","type":"string"})");
  }
}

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
  const json::Value& edits = *schema->find("properties")->find("edits");
  EXPECT_EQ(testing::text_of(*edits.find("description")), R"("Applied in order, as one entry in the undo history.")");
  EXPECT_EQ(testing::text_of(*edits.find("maxItems")), "256");
  EXPECT_EQ(edits.find("minItems"), nullptr);
}

TEST(SessionRecords, SafeInteger) {
  const auto read = [](std::string_view text) {
    return testing::outcome_of(params::decode_argument(json_of(text), &params::read_safe_integer));
  };
  for (std::string_view ok : {"0", "2.0", "-1", "9007199254740991", "-9007199254740991"}) {
    EXPECT_EQ(read(ok), "ok") << ok;
  }
  for (std::string_view refused : {"2.5", "9007199254740992", "1e300", "-9007199254740992"}) {
    EXPECT_EQ(read(refused), "expected a safe integer") << refused;
  }
  EXPECT_EQ(read(R"("2")"), R"(invalid type: string "2", expected f64)");
  const auto two = params::decode_argument(json_of("2.0"), &params::read_safe_integer);
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, 2);
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
