/*
 * Runs `refine` on arguments written as JSON text and compares the complete list of problem lines,
 * so wording, indentation and order all count. Each test hands a table of cases to `expect_lines`,
 * which gives every case a fresh copy of the starting lines; no case can affect another. Many
 * cases come in pairs, one exactly at a limit and one just past it.
 */
#include "mcp/params/refine.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

struct Case {
  const char* tool;
  std::string arguments;
  // The whole list expected after the call, including the starting lines that survive it.
  Messages lines;
};

// `before` stands for the lines validation left behind; it is empty for the tests that do not
// depend on them.
void expect_lines(const std::vector<Case>& cases, const Messages& before = {}) {
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the one EXPECT_EQ below. EXPECT,
    // unlike ASSERT, lets the remaining cases run.
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    Messages lines = before;
    refine(c.tool, json_of(c.arguments), lines);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(Refine, ProjectPaths) {
  const char* kAbsolute = "  path: must be relative, not an absolute or drive-qualified path";
  const char* kTraversal = "  path: must not contain dot or parent traversal components";
  const char* kEnding = "  path: must end in .florn";
  // "/../x.FLORN" breaks three rules at once: a leading separator, a ".." component and an ending
  // in the wrong case. Its lines must come in that order.
  expect_lines({
      {"save_project", R"({"path": "/abs/x.txt"})", {kAbsolute, kEnding}},
      {"save_project", R"({"path": "\\abs\\x.florn"})", {kAbsolute}},
      {"open_project", R"({"path": "C:x.florn"})", {kAbsolute}},
      {"save_project", R"({"path": "a/../b.florn"})", {kTraversal}},
      {"save_project", R"({"path": "a\\..\\b.florn"})", {kTraversal}},
      {"save_project", R"({"path": "./b.florn"})", {kTraversal}},
      {"save_project", R"({"path": "a//b.florn"})", {}},
      {"save_project", R"({"path": "a/b/.florn"})", {}},
      {"save_project", R"({"path": "a\u0000b.florn"})", {kTraversal}},
      {"save_project", R"({"path": "/../x.FLORN"})", {kAbsolute, kTraversal, kEnding}},
      // "relative" is held to the tool's rules too; other tools' paths are not.
      {"open_project", R"({"relative": "x.txt"})", {"  relative: must end in .florn"}},
      {"get_path", R"({"path": "/x"})", {}},
  });
}

// Here all form problems share one line, so a path yields at most two: one for its form and one
// for its ending.
TEST(Refine, PortablePathsAndEndings) {
  const char* kPortable = "  path: expected a portable relative path using forward slashes and no dot segments";
  // U+001F is the last control character below the space and is refused. U+0080 is the bytes C2 80
  // in UTF-8, neither of them below 0x20 nor equal to 0x7F, so it passes. import_png has no ending
  // rule, which is why "a.PNG" gives no line.
  expect_lines({
      {"export_png", R"({"path": "/x.png"})", {kPortable}},
      {"export_png", R"({"path": "shots/x.jpeg"})", {"  path: must end in .png"}},
      {"export_png", R"({"path": "shots/"})", {kPortable, "  path: must end in .png"}},
      {"export_png", R"({"path": ""})", {kPortable, "  path: must end in .png"}},
      {"export_png", R"({"path": "a\u001fb.png"})", {kPortable}},
      {"export_png", R"({"path": "a\u0080b.png"})", {}},
      {"export_node", R"({"path": "a.jpg"})", {"  path: must end in .png, .jpeg, .webp or .pdf"}},
      {"export_node", R"({"path": "a.pdf"})", {}},
      {"export_node", R"({"path": "a.webp"})", {}},
      {"export_node", R"({"path": "a.jpeg"})", {}},
      {"export_node", R"({"path": "a:b.png"})", {kPortable}},
      {"export_node", R"({"path": "a\\b.png"})", {kPortable}},
      {"import_png", R"({"relative": "pics/a.PNG"})", {}},
      {"import_png", R"({"relative": "pics/./a.png"})",
       {"  relative: expected a portable relative path using forward slashes and no dot segments"}},
      {"import_png", R"({"relative": 5})", {}},
  });
}

// The made-up tool name shows that the root id is checked for every tool.
TEST(Refine, RootIds) {
  const char* kForm = "  root: must be a nonzero decimal root id";
  const char* kRange = "  root: must fit an unsigned 32-bit root id";
  // 4294967295 is 2^32 - 1, the largest id accepted, and the next number fails. The 30-digit id
  // would not fit 64 bits either; it still gets the range line because the check compares text and
  // never converts it. The number 7 is not a string, so it is passed over.
  expect_lines({
      {"any_tool", R"({"root": "4294967295"})", {}},
      {"any_tool", R"({"root": "1"})", {}},
      {"any_tool", R"({"root": "4294967296"})", {kRange}},
      {"any_tool", R"({"root": "123456789012345678901234567890"})", {kRange}},
      {"any_tool", R"({"root": "0"})", {kForm}},
      {"any_tool", R"({"root": "007"})", {kForm}},
      {"any_tool", R"({"root": ""})", {kForm}},
      {"any_tool", R"({"root": "12a"})", {kForm}},
      {"any_tool", R"({"root": "+7"})", {kForm}},
      {"any_tool", R"({"root": "-7"})", {kForm}},
      {"any_tool", R"({"root": "7 "})", {kForm}},
      {"any_tool", R"({"root": 7})", {}},
  });
}

// `validation` imitates the list that `refine` receives. Only its unrecognised-key line may be
// replaced.
TEST(Refine, MisplacedAutoLayoutSettingsReplaceValidationsLines) {
  const Messages validation = {"  (root): Unrecognized keys: \"foo\", \"gap\"", "  node: must be a node handle from a create tool or get_nodes"};
  // The node line survives and comes first, because the rebuilt line is appended at the end. "foo"
  // is listed as unknown but gets no hint, since it is not a layout setting.
  expect_lines({{"set_auto_layout", R"({"node": "x", "autoLayout": {}, "gap": 4, "foo": 1})",
                 {"  node: must be a node handle from a create tool or get_nodes",
                  "  (root): Unrecognized keys: \"foo\", \"gap\". gap belongs under autoLayout."}}},
               validation);
  // The singular form is removed too, and the new line says "keys" even for one name.
  expect_lines({{"set_auto_layout", R"({"node": "x", "gap": 4})",
                 {"  (root): Unrecognized keys: \"gap\". gap belongs under autoLayout."}}},
               {"  (root): Unrecognized key: \"gap\""});
  // The text gives "wrap" before "padding", but the line lists them the other way round: names
  // follow the parsed object's member order, not the order in the text.
  expect_lines({{"set_auto_layout", R"({"node": "x", "wrap": true, "padding": 1})",
                 {"  (root): Unrecognized keys: \"padding\", \"wrap\". padding belongs under autoLayout. wrap belongs under autoLayout."}}},
               {"  (root): Unrecognized keys: \"padding\", \"wrap\""});
  // Nothing misplaced: validation's line stays; other tools are left alone.
  expect_lines({{"set_auto_layout", R"({"node": "x", "foo": 1})", {"  (root): Unrecognized key: \"foo\""}},
                {"set_sizing", R"({"node": "x", "gap": 1})", {"  (root): Unrecognized key: \"foo\""}}},
               {"  (root): Unrecognized key: \"foo\""});
}

// Builds a JSON array of `count` equal points; only their number matters to the mesh check. Zero
// gives "[]".
std::string points(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += i == 0 ? "[0, 0]" : ", [0, 0]";
  return text + "]";
}

// The segments are empty objects because the limit counts them without reading them.
std::string segments(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += i == 0 ? "{}" : ", {}";
  return text + "]";
}

TEST(Refine, NestedLimits) {
  // Left open after "points": each case adds the array and the closing brackets. 3 columns × 2
  // rows call for 6 points, so 5 fails and 6 passes.
  const std::string mesh = R"({"type": "meshGradient", "columns": 3, "rows": 2, "points": )";
  const std::string note4096(4096, 'n');
  // 32 characters but more than 32 bytes, so a limit that counted bytes would refuse it.
  const std::string suffix32 = [] {
    std::string text;
    for (int i = 0; i < 32; ++i) text += "é";
    return text;
  }();
  // Besides the limits, the cases cover what is passed over: a mesh without "columns" or with 3.0,
  // a product beyond 64 bits, a subpath that is the number 7, a long text in a createText edit,
  // and suffixes outside "exports".
  expect_lines({
      {"set_node_paints", R"({"paints": [)" + mesh + points(5) + "}]}", {"  paints.0.points: mesh point count must equal columns × rows"}},
      {"set_node_paints", R"({"paints": [)" + mesh + points(6) + "}]}", {}},
      {"set_node_paints", R"({"paints": [{"type": "meshGradient", "rows": 2, "points": []}]})", {}},
      {"set_node_paints", R"({"paints": [{"type": "meshGradient", "columns": 3.0, "rows": 2, "points": []}]})", {}},
      {"set_node_paints",
       R"({"paints": [{"type": "meshGradient", "columns": 4294967296, "rows": 4294967296, "points": []}]})", {}},
      {"set_node_fill", R"({"fill": )" + mesh + points(1) + "}}", {"  fill.points: mesh point count must equal columns × rows"}},
      {"create_path", R"({"subpaths": [{"segments": )" + segments(512) + R"(}, {"segments": )" + segments(513) + "}]}",
       {"  subpaths: must contain at most 1024 total segments"}},
      {"create_path", R"({"subpaths": [{"segments": )" + segments(512) + R"(}, {"segments": )" + segments(512) + "}, 7]}", {}},
      {"apply_edits", R"({"edits": [{"kind": "createNote", "text": ")" + note4096 + R"("}]})", {}},
      {"apply_edits", R"({"edits": [{"kind": "createNote", "text": ")" + note4096 + R"(n"}]})",
       {"  edits.0.text: Note text must fit 4096 UTF-8 bytes"}},
      {"apply_edits", R"({"edits": [{"kind": "setNoteText", "text": ")" + note4096 + R"(n"}]})",
       {"  edits.0.text: Note text must fit 4096 UTF-8 bytes"}},
      {"apply_edits", R"({"edits": [{"kind": "createText", "text": ")" + note4096 + R"(n"}]})", {}},
      {"set_node_exports", R"({"exports": [{"suffix": ")" + suffix32 + R"("}]})", {}},
      {"set_node_exports", R"({"exports": [{"suffix": ")" + suffix32 + R"(x"}]})",
       {"  exports.0.suffix: An export suffix carries at most 32 Unicode characters"}},
      {"set_node_exports", R"({"suffix": ")" + suffix32 + R"(x", "other": [{"suffix": ")" + suffix32 + R"(x"}]})", {}},
  });
}

}  // namespace
}  // namespace florn::mcp::params
