// The 64 node and asset tools: each publishes the schema of its reviewed
// golden file (golden/<tool>.json), the forms the clients rely on, and its
// record's decoder refuses with the texts the dispatcher passes on.
//
// After a deliberate change to a schema, rewrite the golden files with
// FLORN_UPDATE_GOLDEN=1 and review the difference.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/system/testing/checkout_folder.hpp"
#include "base/text/format.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using json::Value;
using testing::json_of;
using testing::text_of;

// The table holds tools of other groups too, and the tests below skip whatever this predicate
// turns down. A tool moved to another group drops out of their loops without a message of its own;
// only the count at the end of the golden test shows it.
bool node_or_asset(const ToolSpec& tool) { return tool.group == ToolGroup::Nodes || tool.group == ToolGroup::Assets; }

// Every object and array below `value`, the value itself included.
void walk(const Value& value, const std::function<void(const Value&)>& visit) {
  // Parents are visited before their children, and scalars are visited as well, so a visitor that
  // cares about one kind has to filter for itself. Object keys are not passed on, only the member
  // values.
  visit(value);
  if (value.kind() == Value::Kind::Array) {
    for (const Value& element : value.as_array()) walk(element, visit);
  }
  if (value.kind() == Value::Kind::Object) {
    for (const Value::Member& member : value.as_object()) walk(member.value, visit);
  }
}

// Works in two modes over the same loop: comparing each tool's schema text with its file, or
// writing that text to the file.
TEST(NodeAssetTools, SchemasMatchTheirGoldenFiles) {
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/mcp/lib/golden/";
  // Only the presence of the variable counts. FLORN_UPDATE_GOLDEN=0 also switches to rewriting; it
  // has to be unset to compare.
  const bool update = std::getenv("FLORN_UPDATE_GOLDEN") != nullptr;
  std::size_t count = 0;
  for (const ToolSpec& tool : tool_table()) {
    if (!node_or_asset(tool)) continue;
    ++count;
    // Runs ahead of the update branch, so a rewrite run still reports a node or asset tool whose
    // schema does not come from its record.
    EXPECT_EQ(tool.source, SchemaSource::Record) << tool.name;
    const std::string path = folder + std::string(tool.name) + ".json";
    const std::string text = text_of(*input_schema(tool));
    if (update) {
      // The temporary stream is flushed and closed at the end of this statement. The newline it
      // adds is not part of the schema text, so the comparing side strips it again.
      std::ofstream(path) << text << "\n";
      continue;
    }
    std::ifstream in(path);
    // A missing file ends the whole test here, while a differing schema further down only records
    // a failure, so one run lists the changed tools together.
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    // Trailing newlines are dropped before the comparison: a file holding the schema followed by
    // one newline, or by several, equals the schema text. Any other difference in spacing or key
    // order still fails, because text is compared and not parsed values.
    std::string expected = golden.str();
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(text, expected) << tool.name;
  }
  // Without the count, an empty table or a tool lost from both groups would pass, since the loop
  // would have nothing to object to. Adding or removing a node or asset tool means changing this
  // number too.
  EXPECT_EQ(count, 64u);
}

TEST(NodeAssetTools, PublishedFormsHoldNoTitlesFormatsOrReferences) {
  for (const ToolSpec& tool : tool_table()) {
    if (!node_or_asset(tool)) continue;
    SCOPED_TRACE(tool.name);
    // The check covers every object in the schema, including the maps under "properties", so a
    // tool argument that is itself called "title" would fail as well.
    walk(*input_schema(tool), [](const Value& value) {
      if (value.kind() != Value::Kind::Object) return;
      for (std::string_view word : {"title", "$ref", "$defs"}) EXPECT_EQ(value.find(word), nullptr) << word;
      // The word is allowed as an argument's name but not as a schema keyword. In
      // {"properties":{"format":{"type":"string"}}} its value is an object and passes;
      // {"type":"integer","format":"int64"} has a string there and fails.
      const Value* format = value.find("format");
      EXPECT_TRUE(format == nullptr || format->kind() == Value::Kind::Object);
    });
  }
}

TEST(NodeAssetTools, TheClientsSeeTheFormsTheyRelyOn) {
  // Returns a copy of the schema. The lookup result is dereferenced at once, so each name given
  // here must be in the table.
  const auto schema_of = [](std::string_view tool) { return *input_schema(*find_tool(tool)); };
  const Value empty = json_of(
      R"({"$schema":"https://json-schema.org/draft/2020-12/schema","additionalProperties":false,"properties":{},)"
      R"("type":"object"})");
  // Tools without arguments publish an object with no properties that also forbids additional
  // ones, so a client learns that nothing may be sent.
  for (std::string_view tool : {"clear_selection", "get_selection", "undo", "redo"}) {
    EXPECT_EQ(schema_of(tool), empty) << tool;
  }
  EXPECT_EQ(schema_of("list_themes"), schema_of("list_libraries"));

  // The schema is a temporary that dies at the end of this statement, so the member is copied out.
  // Keeping the pointer that find returns would leave it dangling.
  const Value shape = *schema_of("create_shape").find("properties")->find("shape");
  const Value* alternatives = shape.find("oneOf");
  // These two checks have to stop the test, because the loop below dereferences the pointer and
  // indexes four elements.
  ASSERT_NE(alternatives, nullptr);
  ASSERT_EQ(alternatives->as_array().size(), 4u);
  // The order matters: alternative i of the schema is compared with kinds[i], so reordering the
  // shapes in the record fails here too.
  const char* kinds[] = {"ellipse", "polygon", "star", "line"};
  for (std::size_t i = 0; i < 4; ++i) {
    const Value& alternative = alternatives->as_array()[i];
    EXPECT_EQ(*alternative.find("additionalProperties"), Value::boolean(false));
    // The doubled braces are fmt's escape for a single one: for i = 0 the expected text is
    // {"const":"ellipse","type":"string"}.
    EXPECT_EQ(*alternative.find("properties")->find("kind"),
              json_of(fmt::format(R"({{"const":"{}","type":"string"}})", kinds[i])));
  }
  // The nullable form wraps the very schema create_shape publishes, with null as the second
  // alternative. A change to the shape therefore has to reach both tools alike.
  const Value set_shape = *schema_of("set_shape").find("properties")->find("shape");
  EXPECT_EQ(set_shape, Value::object({{"anyOf", Value::array({shape, json_of(R"({"type":"null"})")})}}));

  const Value icon = *schema_of("create_icon").find("properties");
  // The icon must have at least one character and has no default, while the name may be empty and
  // defaults to the empty string.
  EXPECT_EQ(*icon.find("icon"), json_of(R"({"maxLength":256,"minLength":1,"type":"string"})"));
  EXPECT_EQ(*icon.find("name"), json_of(R"({"default":"","maxLength":256,"type":"string"})"));
  const Value icons = *schema_of("list_icons").find("properties");
  EXPECT_EQ(*icons.find("query"), json_of(R"({"default":"","maxLength":256,"type":"string"})"));
  // The maximum is 2^53 - 1, the top of the range in which a double holds each integer exactly.
  // The decoder table below refuses the next number, 9007199254740992.
  EXPECT_EQ(*icons.find("offset"),
            json_of(R"({"default":0,"maximum":9007199254740991,"minimum":0,"type":"integer"})"));
  // With no argument required, the key is left out altogether rather than published as an empty
  // array.
  EXPECT_EQ(schema_of("list_icons").find("required"), nullptr);
}

TEST(NodeAssetTools, DecodersRefuseWithTheRecordsTexts) {
  constexpr std::string_view kHandle = "0a0b0c0d-0000-4000-8000-00000000000a";
  // The arguments own their text because some rows build it with fmt::format, whose result would
  // not outlive the row if only viewed.
  struct Case {
    std::string_view tool;
    std::string arguments;
    std::string refusal;  // empty: decodes
  };
  // Arguments may come as an object or as an array in field order, and both forms are covered.
  // Where two things are wrong the row fixes which is told: {"y": 1, "node": 5} also lacks a field
  // of move_node, yet the wrong type of node is reported. Whole numbers written as floats pass for
  // integers, so point 2.0 decodes and 2.5 does not.
  const Case cases[] = {
      {"move_node", R"({"y": 1, "node": 5})", "invalid type: integer `5`, expected a string"},
      {"move_node", fmt::format(R"(["{}", 1])", kHandle), "invalid length 2, expected struct MoveNode with 3 elements"},
      {"move_node", fmt::format(R"(["{}", 1, 2, 3])", kHandle), "invalid length 4, expected fewer elements in array"},
      {"create_group", "[]", "invalid length 1, expected struct CreateGroup with 5 elements"},
      {"create_group", R"({"x": 0, "y": 0})", "missing field `index`"},
      {"create_group", R"({"index": null, "x": 0, "y": 0})", "invalid type: null, expected i64"},
      {"paste_node", R"({"index": 2.5})", "invalid type: floating point `2.5`, expected i64"},
      {"paste_node", "{}", ""},
      {"paste_node", R"({"parent": null})", ""},
      {"set_node_blend_mode", fmt::format(R"({{"node": "{}", "mode": "Multiply"}})", kHandle),
       "unknown variant `Multiply`, expected one of `normal`, `multiply`, `screen`, `linear dodge`, `exclusion`"},
      {"align_nodes", R"({"nodes": ["a", "b"], "align": {"left": 1}})", "invalid type: integer `1`, expected unit"},
      {"align_nodes", R"({"nodes": ["a", "b"], "align": {"left": null}})", ""},
      {"distribute_nodes", R"({"nodes": [], "along": "diagonally"})",
       "unknown variant `diagonally`, expected `horizontally` or `vertically`"},
      {"create_shape", R"({"shape": {"kind": "line", "sides": 5}, "x": 0, "y": 0, "width": 1, "height": 1})",
       "data did not match any variant of untagged enum CreateShapeShape"},
      {"set_shape", R"({"handle": "h"})", "missing field `shape`"},
      {"set_shape", R"({"handle": "h", "shape": null})", ""},
      {"set_shape", R"({"handle": "h", "shape": 3})", "data did not match any variant of untagged enum SetShapeShape"},
      {"scale_nodes", R"({"handles": ["h"], "factors": [2], "origin": "centre"})",
       "invalid length 1, expected a tuple of size 2"},
      {"scale_nodes", R"({"handles": ["h"], "factors": [2, 3, 4], "origin": "centre"})",
       "invalid length 3, expected fewer elements in array"},
      {"scale_nodes", R"({"handles": ["h"], "factor": 2, "origin": "center"})",
       "data did not match any variant of untagged enum ScaleNodesOrigin"},
      {"clear_selection", R"({"x": 1})", "unknown field `x`, there are no fields"},
      {"undo", "[1]", "invalid length 1, expected fewer elements in array"},
      {"set_node_mask", R"({"node": "h", "mask": true})", "unknown field `node`, expected `handle` or `mask`"},
      {"set_node_stroke", R"({"node": "h", "stroke": {"colors": []}})",
       "data did not match any variant of untagged enum SetNodeStrokeStroke"},
      {"set_node_stroke", R"({"node": "h", "stroke": null})", ""},
      {"add_path_point", R"({"node": "h", "subpath": 0, "point": 2.5, "x": 1, "y": 2})", "expected a safe integer"},
      {"add_path_point", R"({"node": "h", "subpath": 0, "point": 2.0, "x": 1, "y": 2})", ""},
      {"add_path_point", R"({"node": "h", "subpath": 0, "point": "2", "x": 1, "y": 2})",
       "invalid type: string \"2\", expected f64"},
      {"add_path_point", R"(["h", 0, 1, 10.5])", "invalid length 4, expected struct AddPathPoint with 5 elements"},
      {"move_path_handle", R"({"node": "h", "subpath": 0, "segment": 0, "handle": "Outgoing", "x": 1, "y": 2})",
       "unknown variant `Outgoing`, expected `outgoing` or `incoming`"},
      {"get_path", R"({"node": "h", "subpath": 0})", "unknown field `subpath`, expected `node`"},
      {"attach_library", R"({"name": "n", "source": {"type": "builtIn", "value": "other"}})",
       "data did not match any variant of untagged enum AttachLibrarySource"},
      {"attach_library", R"({"name": "n", "source": {"type": "file", "value": "lucide"}})", ""},
      {"detach_style", "[]", "invalid length 1, expected struct DetachStyle with 3 elements"},
      {"detach_style", R"({"node": "h", "kind": "color", "slot": "background"})",
       "unknown variant `background`, expected one of `fill`, `stroke`, `text`"},
      {"clear_override", R"({"instance": "i", "path": ["h"], "key": "cornerRadius"})",
       "unknown variant `cornerRadius`, expected one of `text`, `fill`, `visible`, `opacity`, `corner radius`"},
      {"list_themes", R"({"filter": "x"})", "unknown field `filter`, there are no fields"},
      {"list_libraries", "[]", ""},
      {"create_icon", "[]", "invalid length 1, expected struct CreateIcon with 10 elements"},
      {"create_icon", R"({"icon": "a", "index": 0, "x": 1, "y": 2, "parent": 7})",
       "data did not match any variant of untagged enum CreateIconParent"},
      {"create_icon", R"({"icon": "a", "index": 0, "x": 1, "y": 2, "strokeWidth": "2"})",
       "data did not match any variant of untagged enum CreateIconStrokeWidth"},
      {"create_icon", R"({"icon": "a", "index": 0, "x": 1, "y": 2, "color": [1, 0]})",
       "invalid length 2, expected struct CreateIconColor with 4 elements"},
      {"create_icon", R"({"index": 0, "y": 2})", "missing field `icon`"},
      {"list_icons", R"({"offset": 9007199254740992})", "expected a safe integer"},
      {"import_zqv", R"({"root": "1", "path": "a.zqv", "discard": "yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {"apply_theme", R"({"view": 7, "index": 0})", "invalid type: integer `7`, expected a string"},
  };
  for (const Case& c : cases) {
    // Several rows share a tool, so the trace needs the arguments to tell which one failed.
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    const auto decoded = find_tool(c.tool)->decode(json_of(c.arguments));
    if (c.refusal.empty()) {
      // The streamed part is evaluated only when the check fails, so error() is not touched on a
      // decoded value.
      EXPECT_TRUE(decoded.has_value()) << decoded.error().message();
    } else {
      // Has to stop the test, since the next line reads the error. On failure it prints what the
      // decoder accepted.
      ASSERT_FALSE(decoded.has_value()) << text_of(*decoded);
      EXPECT_EQ(decoded.error().message(), c.refusal);
    }
  }
}

// Decodes the arguments and serialises the result, which shows what the record kept and in which
// form.
TEST(NodeAssetTools, RecordsWriteBackWhatTheClientGave) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view written;
  };
  // A null survives only where it is a value of its own: set_shape keeps "shape":null, while
  // create_shape drops "name":null. Numbers take the field's type, so width 3 is written 3.0 and
  // index 2.0 is written 2. Alternative spellings become one: a colour array turns into an object,
  // and {"horizontal center": null} into the plain word. Repeated handles stay repeated.
  const Case cases[] = {
      // Absent and null optional members are left out, for the call path's
      // defaults to fill.
      {"create_shape", R"({"shape": {"kind": "polygon", "sides": 6}, "x": 1, "y": 2, "width": 3, "height": 4, "name": null})",
       R"({"height":4.0,"shape":{"kind":"polygon","sides":6},"width":3.0,"x":1.0,"y":2.0})"},
      {"set_shape", R"({"handle": "h", "shape": null})", R"({"handle":"h","shape":null})"},
      {"scale_nodes", R"({"handles": ["a", "a"], "factor": 2, "origin": "centre"})",
       R"({"factor":2.0,"handles":["a","a"],"origin":"centre"})"},
      {"scale_nodes", R"({"handles": ["a"], "factors": [2, 0.5], "origin": {"x": 10, "y": 20}})",
       R"({"factors":[2.0,0.5],"handles":["a"],"origin":{"x":10.0,"y":20.0}})"},
      {"align_nodes", R"({"nodes": ["a", "b"], "align": {"horizontal center": null}})",
       R"({"align":"horizontal center","nodes":["a","b"]})"},
      {"attach_library", R"({"name": "n", "source": {"type": "builtIn", "value": "lucide"}})",
       R"({"name":"n","source":{"type":"builtIn","value":"lucide"}})"},
      {"create_icon", R"({"icon": "a", "index": 2.0, "x": 1, "y": 2, "color": [1, 0, 0], "parent": null})",
       R"({"color":{"blue":0.0,"green":0.0,"red":1.0},"icon":"a","index":2,"x":1.0,"y":2.0})"},
      {"detach_style", R"([null, "h", "effect"])", R"({"kind":"effect","node":"h"})"},
      {"import_zqv", R"({"root": "1", "path": "a.zqv", "discard": null})", R"({"path":"a.zqv","root":"1"})"},
      {"get_selection", "{}", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const auto decoded = find_tool(c.tool)->decode(json_of(c.arguments));
    // Stops at the first row that is refused, because the decoded value is dereferenced next.
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    // The comparison is on text, so key order and number spelling are part of what is checked.
    EXPECT_EQ(text_of(*decoded), c.written);
  }
}

}  // namespace
}  // namespace florn::mcp
