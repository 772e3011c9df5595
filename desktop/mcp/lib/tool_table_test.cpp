// The one table of the tools against the groups that register them, the
// records they share, the embedded manifest and the hand-written schemas.

#include "mcp/lib/tool_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mcp/lib/tool_manifest.hpp"
#include "mcp/prototype/tool_schema.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// Walks the table once and checks it from both sides: the set insert catches a repeated name, and
// the address comparison makes find_tool hand back the table's own entry, not an equal copy. The
// group counts add up to the total, 46 + 19 + 33 + 31 + 3 + 4 = 136, so a tool that is added or
// moves group needs its number changed here.
TEST(ToolTable, HoldsEachNameOnceInItsGroup) {
  std::map<ToolGroup, std::size_t> per_group;
  std::set<std::string_view> names;
  for (const ToolSpec& tool : tool_table()) {
    EXPECT_TRUE(names.insert(tool.name).second) << tool.name;
    ++per_group[tool.group];
    EXPECT_EQ(find_tool(tool.name), &tool);
  }
  EXPECT_EQ(names.size(), 136u);
  EXPECT_EQ(per_group[ToolGroup::Session], 46u);
  EXPECT_EQ(per_group[ToolGroup::Interaction], 19u);
  EXPECT_EQ(per_group[ToolGroup::Nodes], 33u);
  EXPECT_EQ(per_group[ToolGroup::Assets], 31u);
  EXPECT_EQ(per_group[ToolGroup::Comments], 3u);
  EXPECT_EQ(per_group[ToolGroup::Prototype], 4u);
  // Near misses of one real name: other case, trailing space, empty, one letter short, one letter
  // long. Lookup has to be exact, so neither a prefix match nor case folding may creep in.
  for (const std::string_view near : {"Get_state", "get_state ", "", "get_stat", "get_statex"}) {
    EXPECT_EQ(find_tool(near), nullptr) << near;
  }
}

// Shows that two sets of names are equal without comparing them directly: manifest names are
// distinct, each is found in the table, and the sizes agree at the end. The last step counts on
// the table holding no name twice, which the test above checks.
TEST(ToolTable, NamesAreExactlyTheManifestsAndEachEntryIsComplete) {
  const json::Value manifest = json_of(tool_manifest_text());
  ASSERT_TRUE(tool_manifest_text().ends_with("]\n"));
  std::set<std::string> listed;
  for (const json::Value& entry : manifest.as_array()) {
    const std::string name(entry.find("name")->as_string());
    EXPECT_TRUE(listed.insert(name).second) << name;
    EXPECT_NE(find_tool(name), nullptr) << name;
    const auto& description = entry.find("description")->as_string();
    EXPECT_GE(description.size(), 90u) << name;
    EXPECT_LE(description.size(), 1870u) << name;
    if (const auto* title = entry.find("title")) {
      EXPECT_LE(title->as_string().size(), 53u) << name;
    }
    const auto& annotations = entry.find("annotations")->as_object();
    // Asserted, not expected, so an entry with a wrong number of hints ends the test here.
    ASSERT_EQ(annotations.size(), 4u) << name;
    for (const auto& hint : annotations) EXPECT_EQ(hint.value.kind(), json::Value::Kind::Bool) << name;
  }
  EXPECT_EQ(listed.size(), tool_table().size());
}

// The first tool seen with a record sets the reference text, and later tools of that record are
// compared with it.
TEST(ToolTable, ToolsOfOneRecordPublishOneSchema) {
  std::map<std::string_view, std::string> by_record;
  for (const ToolSpec& tool : tool_table()) {
    const std::string schema = text_of(*input_schema(tool));
    // emplace leaves an existing entry alone, so for a repeated record `at` points at the first
    // tool's schema and `fresh` is false.
    const auto [at, fresh] = by_record.emplace(tool.record, schema);
    if (!fresh) {
      EXPECT_EQ(schema, at->second) << tool.name << " shares " << tool.record;
    }
  }
  // What a record without members publishes, declared or not.
  const std::string closed = text_of(*input_schema(*find_tool("get_state")));
  EXPECT_EQ(closed,
            R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,"properties":{},"type":"object"})");
  for (const std::string_view name : {"undo", "get_recovery", "list_libraries"}) {
    EXPECT_EQ(text_of(*input_schema(*find_tool(name))), closed) << name;
  }
}

TEST(ToolTable, EveryToolDecodesAndHasACallPath) {
  std::size_t decoded = 0;
  for (const ToolSpec& tool : tool_table()) {
    EXPECT_NE(tool.handler, nullptr) << tool.name;
    if (tool.decode != nullptr) ++decoded;
  }
  // Every tool: the 46 session tools, the 3 comment tools, the 19 interaction
  // tools, the four prototype ones and the 64 node and asset tools.
  EXPECT_EQ(decoded, 136u);
  // A tool without arguments still has a decoder, and an empty object comes through it unchanged.
  EXPECT_EQ(find_tool("list_devices")->decode(json_of("{}")).value(), json_of("{}"));
}

// Collects the embedded tools from the table, pins their names, then compares each schema of the
// embedded map with what input_schema publishes for that tool.
TEST(ToolTable, SixToolsPublishTheEmbeddedSchemas) {
  const json::Value map = json_of(prototype::tool_schema_text());
  std::set<std::string> embedded;
  for (const ToolSpec& tool : tool_table()) {
    if (tool.source == SchemaSource::Embedded) embedded.insert(std::string(tool.name));
  }
  EXPECT_EQ(embedded, (std::set<std::string>{"add_interaction", "get_prototype", "list_devices",
                                              "set_frame_scroll_behaviour", "set_prototype_device",
                                              "set_scroll_position"}));
  for (const auto& [name, schema] : map.as_object()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(embedded.contains(name.str()));
    // Compares JSON values; the exact text is pinned separately below for list_devices.
    EXPECT_EQ(*input_schema(*find_tool(name)), schema);
    EXPECT_EQ(schema.find("$schema")->as_string(), "https://json-schema.org/draft/2020-12/schema");
    EXPECT_EQ(*schema.find("additionalProperties"), json::Value::boolean(false));
  }
  EXPECT_EQ(text_of(*map.find("list_devices")),
            R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,"properties":{},"type":"object"})");
  EXPECT_EQ(text_of(*map.find("add_interaction")->find("required")),
            R"(["node","index","trigger","action","transition"])");
  // Asking for the embedded schema of a tool that has none throws; it does not return an empty
  // result.
  EXPECT_THROW((void)prototype::tool_schema("get_state"), std::logic_error);
}


// What one tool's schema or description tells a client holds on every other
// road to the same value: a type size is bounded alike wherever it is given,
// and the capabilities' description spells each action the way
// add_interaction's schema takes it.
TEST(ToolTable, OneLimitAndOneSpellingOnEveryRoad) {
  // Follows a path through a tool's schema and returns the text of what it finds. A missing object
  // member gives "absent", so a failed expectation shows that word instead of crashing on a null
  // pointer.
  const auto member = [](std::string_view tool, const std::vector<std::string_view>& path) {
    // Keeps the schema alive while `here` points into it.
    std::shared_ptr<const json::Value> schema = input_schema(*find_tool(tool));
    const json::Value* here = schema.get();
    for (const std::string_view step : path) {
      if (here == nullptr) break;
      // Steps into an array are decimal indexes: "1" after "oneOf" picks the second alternative.
      // An index past the end throws from at().
      here = here->kind() == json::Value::Kind::Array ? &here->as_array().at(std::stoul(std::string(step)))
                                                      : here->find(step);
    }
    return here == nullptr ? std::string("absent") : text_of(*here);
  };
  struct Road {
    std::string_view tool;
    std::vector<std::string_view> path;
  };
  // Four places where a type size can be given. For create_style the walk goes through the second
  // alternative of `value` into its `text` member and ends at the `maximum` of `size`, which must
  // print as 10000 like the others.
  const std::vector<Road> sizes = {
      {"create_text", {"properties", "size", "maximum"}},
      {"set_text_spans", {"properties", "spans", "items", "properties", "size", "maximum"}},
      {"create_style", {"properties", "value", "oneOf", "1", "properties", "text", "properties", "size", "maximum"}},
      {"set_style", {"properties", "value", "oneOf", "1", "properties", "text", "properties", "size", "maximum"}},
  };
  for (const Road& road : sizes) EXPECT_EQ(member(road.tool, road.path), "10000") << road.tool;

  const json::Value manifest = json_of(tool_manifest_text());
  // Stays empty if the manifest has no get_capabilities entry, and the searches below then fail
  // for any non-empty spelling.
  std::string capabilities;
  for (const json::Value& entry : manifest.as_array()) {
    if (entry.find("name")->as_string() == "get_capabilities") capabilities = std::string(entry.find("description")->as_string());
  }
  // member returns text, so the alternatives are parsed again before they can be walked.
  const json::Value actions = json_of(member("add_interaction", {"properties", "action", "oneOf"}));
  ASSERT_EQ(actions.as_array().size(), 4u);
  for (const json::Value& action : actions.as_array()) {
    const std::string spelled(action.find("properties")->find("type")->find("const")->as_string());
    // A substring search: the spelling may stand anywhere in the description.
    EXPECT_NE(capabilities.find(spelled), std::string::npos) << spelled;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
