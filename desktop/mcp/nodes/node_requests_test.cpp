// The node tools' request lines, made from argument objects as the call path
// hands them over (the record written back, defaults filled).

#include "mcp/nodes/node_requests.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::nodes {
namespace FLORN_UNIT {

using testing::json_of;

// The line with its separators shown as "|".
std::string shown(std::string line) {
  for (char& c : line) {
    if (c == kFieldSeparator) c = '|';
  }
  return line;
}

// The record's written-back arguments, as the call path has them.
json::Value written(std::string_view tool, std::string_view arguments) {
  // Decoding and writing back settles the number kinds: x given as 10 returns as a double and
  // prints as `10.0`. The tool must be in the table, as the result of find_tool is used unchecked.
  auto decoded = find_tool(tool)->decode(json_of(arguments));
  // A row whose arguments do not decode stops the test with the decoder's message instead of
  // reaching `encode`.
  if (!decoded) throw std::invalid_argument(decoded.error().message());
  return std::move(*decoded);
}

// Runs each row through `written` and then `encode`, so it covers decoder and line format
// together.
TEST(NodeRequests, LinesOfTheTools) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view line;
  };
  // Expected lines show how the record's types decide the text: an index of 3 stays `3`, while a
  // radius of 50 becomes `50.0`. Empty fields matter too: paste without arguments keeps both
  // separators, and a null stroke adds none at all.
  const Case cases[] = {
      {"undo", "{}", "undo"},
      {"redo", "{}", "redo"},
      {"get_selection", "{}", "selection"},
      {"clear_selection", "{}", "selectnone"},
      {"paste_node", "{}", "paste||"},
      {"paste_node", R"({"parent": null, "index": 3})", "paste||3"},
      {"set_node_opacity", R"({"node": "H", "opacity": 0.5})", "opacity|H|0.5"},
      {"move_node", R"({"node": "H", "x": 10, "y": -2.5})", "move|H|10.0|-2.5"},
      {"add_to_selection", R"({"nodes": ["A", "B", "A"]})", "selectadd|A|B|A"},
      {"align_nodes", R"({"nodes": ["A", "B", "C"], "align": "vertical center"})", "align|vertical center|3|A|B|C"},
      {"distribute_nodes", R"({"nodes": ["A", "B", "C"], "along": "vertically"})", "distribute|vertically|3|A|B|C"},
      {"scale_nodes", R"({"handles": ["H1", "H2"], "factor": 2, "origin": "centre"})", "scalenodes|2|H1|H2|2.0|2.0|centre"},
      {"scale_nodes", R"({"handles": ["H"], "factors": [2, 0.5], "origin": {"x": 10, "y": 20}})",
       "scalenodes|1|H|2.0|0.5|point|10.0|20.0"},
      {"set_document_grid", R"({"pixel_grid": true})", "documentgrid|1|"},
      {"set_node_blend_mode", R"({"node": "H", "mode": "linear dodge"})", "blend|H|linear dodge"},
      {"set_node_mask", R"({"handle": "H", "mask": false})", "mask|H|0"},
      {"set_node_clips_content", R"({"node": "H", "clipsContent": true})", "clips|H|1"},
      {"reparent_node", R"({"node": "H", "parent": "P"})", "adopt|H|P|"},
      {"set_node_stroke", R"({"node": "H", "stroke": null})", "stroke|H"},
      {"set_node_stroke",
       R"({"node": "H", "stroke": {"colors": [{"red": 1, "green": 0, "blue": 0, "alpha": 1}], "width": 2,
           "alignment": "center", "cap": "round", "join": "bevel", "miterLimit": 4, "dashes": [4, 2], "dashOffset": 1}})",
       "stroke|H|2.0|center|round|bevel|4.0|1.0|4.0;2.0|1.0|0.0|0.0|1.0"},
      {"set_shape", R"({"handle": "H", "shape": null})", "setshape|H|"},
      {"set_shape", R"({"handle": "H", "shape": {"kind": "polygon", "sides": 6, "radius": 50}})",
       "setshape|H|polygon,6,50.0"},
      {"create_shape", R"({"shape": {"kind": "line"}, "x": 1, "y": 2, "width": 3, "height": 4, "name": "L"})",
       "newshape||line|1.0|2.0|3.0|4.0|L"},
      {"create_note", R"({"kind": "context", "text": "a\u001fb", "x": 0, "y": 0})", "newnote||context|0.0|0.0|a|b"},
      {"set_node_paints", R"({"node": "H", "paints": []})", "paints|H|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const auto line = encode(c.tool, written(c.tool, c.arguments));
    // Asserts rather than expects, because the next line reads the value, which a refused line
    // does not have.
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(shown(*line), c.line);
  }
}

// Sends one name through two tools and calls `encode` directly, without the decoder, so the
// difference comes from the encoder alone.
TEST(NodeRequests, OnlyTheGroupNameIsEscaped) {
  // Holds both characters that the escape rewrites, the separator and the backslash. The literal
  // is split after `\x1f` because a following b would be read as another hex digit.
  const std::string name = "a\x1f" "b\\c";
  json::Value group = json::Value::object({{"name", json::Value::string(name)},
                                           {"nodes", json_of(R"(["A"])")}});
  // The separator inside the name becomes a backslash and u, and the backslash is doubled, so the
  // only raw separators are those between fields.
  EXPECT_EQ(*encode("group_nodes", group), "group\x1f" "a\\ub\\\\c\x1f" "1\x1f" "A");
  json::Value create = json_of(R"({"index": 0, "x": 1.0, "y": 2.0})");
  create.set("name", json::Value::string(name));
  // The absent parent shows as two separators in a row, and the name follows unchanged as the last
  // field.
  EXPECT_EQ(*encode("create_group", create), "newgroup\x1f\x1f" "0\x1f" "1.0\x1f" "2.0\x1f" + name);
}

// Feeds raw JSON to `encode_paints`, so no defaults are filled in and integers stay integers.
TEST(NodeRequests, PaintTexts) {
  struct Case {
    std::string_view paints;
    std::string_view text;
  };
  // The gradient row reads as four leading parts up to the second centre value, size, rotation,
  // then a stop count of 2 and five parts per stop. The mesh row omits alpha and so ends in a
  // comma. The last row omits `enabled`, which leaves `s,,`, and joins two paints with a
  // semicolon.
  const Case cases[] = {
      {R"([{"type": "solid", "enabled": true, "color": {"red": 1.0, "green": 0.0, "blue": 0.0, "alpha": 1.0}}])",
       "s,1,1.0,0.0,0.0,1.0"},
      {R"([{"type": "image", "enabled": false, "asset": "A", "fit": "fill", "opacity": 0.5}])", "i,0,A,fill,0.5"},
      {R"([{"type": "gradient", "enabled": true, "gradient": {"gradientType": "linear", "center": [0.5, 0.5],
            "size": [1.0, 1.0], "rotation": 0.0, "stops": [
              {"color": {"red": 0.0, "green": 0.0, "blue": 0.0, "alpha": 1.0}, "position": 0.0},
              {"color": {"red": 1.0, "green": 1.0, "blue": 1.0, "alpha": 1.0}, "position": 1.0}]}}])",
       "g,1,linear,0.5,0.5,1.0,1.0,0.0,2,0.0,0.0,0.0,1.0,0.0,1.0,1.0,1.0,1.0,1.0"},
      {R"([{"type": "meshGradient", "enabled": true, "columns": 2, "rows": 2, "points": [
            [[0.0, 0.0], {"red": 1.0, "green": 0.0, "blue": 0.0}]]}])",
       "m,1,2,2,0.0,0.0,1.0,0.0,0.0,"},
      {R"([{"type": "solid", "color": {"red": 1, "green": 0, "blue": 0, "alpha": 1}},
           {"type": "image", "enabled": false, "asset": "A", "fit": "fill", "opacity": 0.5}])",
       "s,,1,0,0,1;i,0,A,fill,0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paints);
    // `value()` throws when the paints are refused, so a refusal fails the test instead of being
    // compared.
    EXPECT_EQ(encode_paints(json_of(c.paints)).value(), c.text);
  }
}

// Covers the two ways `encode` can refuse: a name outside its branches, here one letter off
// move_node, and a paint type it does not know.
TEST(NodeRequests, WhatNoClientReachesIsAnInternalErrorNotACrash) {
  EXPECT_EQ(encode("move_nodes", json_of("{}")).error(),
            "internal error: entered unreachable code: unregistered node tool move_nodes");
  // The text comes from `paint_text` and arrives unchanged, without the tool name that the first
  // message adds.
  EXPECT_EQ(encode("set_node_paints", json_of(R"({"node": "H", "paints": [{"type": "video"}]})")).error(),
            "internal error: entered unreachable code");
}

TEST(NodeRequests, FieldTexts) {
  struct Case {
    std::string_view value;
    std::string_view text;
  };
  // Pairs worth noting: 10 and 10.0 differ because the kind of number is kept, and the object
  // comes back with its keys in sorted order, a before b. The JSON string with an escaped
  // backslash yields a single one, which is not escaped again.
  const Case cases[] = {{"null", ""},          {"true", "1"},       {"false", "0"},   {R"("a\\b")", "a\\b"},
                        {"10", "10"},          {"-3", "-3"},        {"10.0", "10.0"}, {"0.5", "0.5"},
                        {"1e16", "1e16"},      {"[1,2.5]", "[1,2.5]"}, {R"({"b":1,"a":[]})", R"({"a":[],"b":1})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(field_text(json_of(c.value)), c.text);
  }
}

}  // namespace
}  // namespace florn::mcp::nodes
