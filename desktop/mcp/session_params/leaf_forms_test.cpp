// The named leaf types of the asset and node tools have the forms of the
// session records' members they share a builder with, under their own
// schema names and ids.

#include <gtest/gtest.h>

#include "mcp/assets/leaf_types.hpp"
#include "mcp/nodes/stroke_width.hpp"
#include "mcp/session_params/session_tools.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::text_of;

// The form of `member` in `tool`'s published schema; `path` steps further in.
std::string member_form(std::string_view tool, std::initializer_list<std::string_view> path) {
  // Finds the tool by name, then follows the path one object key at a time. A missing tool or key
  // comes back as a "no ..." text, so the comparison fails and shows which step was not found
  // instead of reading through a null pointer.
  for (const SessionTool& entry : session_tools()) {
    if (entry.name != tool) continue;
    // Keep this handle in scope while walking: the pointer below points into the schema it holds.
    const auto schema = entry.input_schema();
    const json::Value* at = schema.get();
    for (std::string_view step : path) {
      at = at->find(step);
      if (at == nullptr) return "no " + std::string(step);
    }
    return text_of(*at);
  }
  return "no tool";
}

template <typename T>
std::string form_of() {
  // A new generator for each call keeps one type's text from depending on types asked for earlier.
  params::SchemaGenerator generator;
  return text_of(generator.subschema_for<T>());
}

template <typename T>
std::string id_of() {
  return std::string(T::schema_id()) + " " + std::string(T::schema_name());
}

// Forms are compared as whole JSON texts, so a changed limit, default or description on either
// side fails. Checking one type against two tools, as with the root of import_png and
// open_project, also ties those tools to each other.
TEST(LeafTypes, NamedLeafTypesHaveTheFormsOfTheMembersTheyShare) {
  EXPECT_EQ(form_of<assets::ImportImageRoot>(), member_form("import_png", {"properties", "root"}));
  EXPECT_EQ(form_of<assets::ImportImageRoot>(), member_form("open_project", {"properties", "root"}));
  EXPECT_EQ(form_of<assets::ImportImageRelative>(), member_form("import_png", {"properties", "relative"}));
  EXPECT_EQ(form_of<assets::ImportImageName>(), member_form("import_png", {"properties", "name"}));
  EXPECT_EQ(form_of<assets::ImportImageX>(), member_form("import_png", {"properties", "x"}));
  EXPECT_EQ(form_of<assets::ImportImageX>(), member_form("create_frame", {"properties", "x"}));
  // The expected text has its keywords in alphabetical order, not in the order a builder sets
  // them: relative_path_form sets minLength before maxLength.
  EXPECT_EQ(form_of<assets::ImportZqvPath>(), R"({"maxLength":4096,"minLength":1,"type":"string"})");
  EXPECT_EQ(form_of<assets::ImportZqvDiscard>(), member_form("open_project", {"properties", "discard"}));
  EXPECT_EQ(form_of<assets::ImportZqvDiscard>(), member_form("new_project", {"properties", "discard"}));
  EXPECT_EQ(form_of<assets::AddPathPointNode>(), member_form("delete_node", {"properties", "node"}));
  EXPECT_EQ(form_of<assets::AddPathPointX>(), member_form("create_path", {"properties", "x"}));
  // The comparison above would still pass if both sides changed together; the literal pins the
  // actual limits.
  EXPECT_EQ(form_of<assets::AddPathPointX>(),
            R"({"exclusiveMaximum":1000000,"exclusiveMinimum":-1000000,"type":"number"})");
  EXPECT_EQ(form_of<nodes::SetNodeStrokeStrokeV0Width>(), R"({"maximum":1000000,"minimum":0,"type":"number"})");
  // One radius, or each of four.
  EXPECT_EQ(member_form("set_node_corner_radius", {"properties", "radius"}),
            R"({"anyOf":[)" + form_of<nodes::SetNodeStrokeStrokeV0Width>() +
                R"(,{"items":false,"maxItems":4,"minItems":4,"prefixItems":[)" +
                form_of<nodes::SetNodeStrokeStrokeV0Width>() + "," + form_of<nodes::SetNodeStrokeStrokeV0Width>() +
                "," + form_of<nodes::SetNodeStrokeStrokeV0Width>() + "," +
                form_of<nodes::SetNodeStrokeStrokeV0Width>() + R"(],"type":"array"}]})");
  // Types with equal forms still need their own identity, and the id carries the namespace that
  // the short name lacks.
  EXPECT_EQ(id_of<assets::ImportZqvPath>(), "florn::mcp::assets::ImportZqvPath ImportZqvPath");
  EXPECT_EQ(id_of<assets::AddPathPointX>(), "florn::mcp::assets::AddPathPointX AddPathPointX");
  EXPECT_EQ(id_of<nodes::SetNodeStrokeStrokeV0Width>(),
            "florn::mcp::nodes::SetNodeStrokeStrokeV0Width SetNodeStrokeStrokeV0Width");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
