// The table of the session tools: every tool once, in order, each published
// schema equal to its reviewed golden file (golden/<tool>.json), and the
// argument objects of decoded calls.
//
// After a deliberate change to a schema, rewrite the golden files with
// FLORN_UPDATE_GOLDEN=1 and review the difference.

#include "mcp/session_params/session_tools.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/system/testing/checkout_folder.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// Searches a schema depth first and stops at the first forbidden member. Names are matched at
// every depth, whether they are schema keywords or the names of described properties.
bool holds_forbidden(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Object:
      for (const auto& member : value.as_object()) {
        if (member.name == "title" || member.name == "$defs" || member.name == "$ref") return true;
        // Only a string value counts as the keyword. A property called "format" is described by an
        // object, so it passes here and is searched like any other member.
        if (member.name == "format" && member.value.kind() == json::Value::Kind::String) return true;
        // An empty list is refused while a filled one passes: "required": [] fails, "required":
        // ["root"] does not.
        if (member.name == "required" && member.value.kind() == json::Value::Kind::Array &&
            member.value.as_array().empty()) {
          return true;
        }
        if (holds_forbidden(member.value)) return true;
      }
      return false;
    case json::Value::Kind::Array:
      for (const auto& element : value.as_array()) {
        if (holds_forbidden(element)) return true;
      }
      return false;
    default:
      return false;
  }
}

TEST(SessionTools, OneTableOfTheToolsInOrder) {
  const auto tools = session_tools();
  ASSERT_EQ(tools.size(), 46u);
  std::set<std::string_view> names;
  std::size_t own_schemas = 0;
  for (const SessionTool& tool : tools) {
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // row shows up.
    EXPECT_TRUE(names.insert(tool.name).second) << tool.name;
    ASSERT_NE(tool.arguments, nullptr) << tool.name;
    // add_interaction is the one row allowed to have no schema. It skips the count below even
    // though its own_record is true.
    if (tool.input_schema == nullptr) {
      EXPECT_EQ(tool.name, "add_interaction");
      continue;
    }
    const auto schema = tool.input_schema();
    EXPECT_FALSE(holds_forbidden(*schema)) << tool.name;
    if (tool.own_record) ++own_schemas;
  }
  // Of the 46 rows, 10 are marked as not the module's own and add_interaction has no schema, which
  // leaves 35.
  EXPECT_EQ(own_schemas, 35u);
  EXPECT_EQ(tools.front().name, "open_project");
  EXPECT_EQ(tools.back().name, "screenshot");
}

TEST(SessionTools, SchemasEqualTheirGoldenFiles) {
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/mcp/session_params/golden/";
  // Only the variable's presence matters, so any value turns on rewriting, and in that mode
  // nothing is compared.
  const bool update = std::getenv("FLORN_UPDATE_GOLDEN") != nullptr;
  for (const SessionTool& tool : session_tools()) {
    if (tool.input_schema == nullptr) continue;
    const std::string path = folder + std::string(tool.name) + ".json";
    const std::string text = text_of(*tool.input_schema());
    if (update) {
      std::ofstream(path) << text << "\n";
      continue;
    }
    std::ifstream in(path);
    // A missing file ends the whole test here, so the tools after it in the table go unchecked in
    // that run.
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    // The update branch ends each file with a newline that the schema text lacks, so trailing
    // newlines are stripped before comparing.
    std::string expected = golden.str();
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(text, expected) << tool.name;
  }
}

TEST(SessionTools, ArgumentObjects) {
  // The reference stays valid after the span is gone because it points into the static table.
  const auto find = [](std::string_view name) -> const SessionTool& {
    for (const SessionTool& tool : session_tools()) {
      if (tool.name == name) return tool;
    }
    throw std::logic_error("no such tool");
  };
  // Gives the written object on success and the error message on refusal, so both outcomes can be
  // checked as plain text.
  const auto written = [&](std::string_view tool, std::string_view arguments) {
    auto object = find(tool).arguments(json_of(arguments));
    return object ? text_of(*object) : object.error().message();
  };
  // The null parent is left out of the result, and whole numbers come back as floating point, 10
  // as 10.0.
  EXPECT_EQ(written("create_frame", R"({"parent": null, "x": 10, "y": 0, "width": 120, "height": 1})"),
            R"({"height":1.0,"width":120.0,"x":10.0,"y":0.0})");
  EXPECT_EQ(written("apply_edits", R"({"edits": []})"), R"({"edits":[]})");
  EXPECT_EQ(written("get_state", "{}"), "{}");
  // Arguments may also come as an array, matched to the fields by position: "n" becomes node and 8
  // becomes radius.
  EXPECT_EQ(written("set_node_corner_radius", R"(["n", 8])"), R"({"node":"n","radius":8.0})");
  EXPECT_EQ(written("restack_node", R"({"node": "n", "order": {"front": null}})"), R"({"node":"n","order":"front"})");
  EXPECT_EQ(written("get_styles", R"({"style": "x"})"), "unknown field `style`, there are no fields");
  // Order of refusals: an unknown member met before a missing one, and a
  // wrongly typed member met before an unknown one later in name order.
  EXPECT_EQ(written("open_project", R"({"aaa": 1, "root": "1"})"),
            "unknown field `aaa`, expected one of `root`, `path`, `discard`");
  EXPECT_EQ(written("open_project", R"({"path": 1, "root": "1", "zzz": 0})"),
            "invalid type: integer `1`, expected a string");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
