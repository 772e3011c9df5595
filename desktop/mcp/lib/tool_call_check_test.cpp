// The tool call check: the steps after validation that only the pipeline
// runs (the framed-screenshot width, the apply_edits member labels) and the
// refusal text.

#include "mcp/lib/tool_call_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;

constexpr std::string_view kFramedLine = "  maxWidth: framed screenshot maxWidth must be at most 1024";

TEST(ToolCallCheck, FramedScreenshotsAreAtMost1024Wide) {
  // The schema comes from the tool table, so the cases run against the one published for the tool.
  const auto schema = input_schema(*find_tool("screenshot"));
  // framed_line expects the width line itself, any_line expects a problem line of whatever origin.
  // False with true therefore means that another step has to object.
  struct Case {
    std::string_view arguments;
    bool framed_line;
    bool any_line;
  };
  // 1025 and 1024 sit on either side of the limit, and 4000 passes because there is no frame. 2e3
  // is read as a double, so the width rule skips it and the schema accepts it.
  const Case cases[] = {
      {R"({"frame": null, "maxWidth": 1025})", true, true},
      {R"({"frame": {}, "maxWidth": 1025})", true, true},
      {R"({"frame": {}, "maxWidth": 1024})", false, false},
      {R"({"maxWidth": 4000})", false, false},
      // A fraction or an exponent is the schema's to judge.
      {R"({"frame": {}, "maxWidth": 1025.5})", false, true},
      {R"({"frame": {}, "maxWidth": 2e3})", false, false},
      {R"({"frame": {}, "maxWidth": -3})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto lines = check_tool_arguments("screenshot", json_of(c.arguments), *schema);
    // Counting, instead of searching, also fails the test if the line is added twice.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kFramedLine), c.framed_line ? 1 : 0);
    // On failure the first line is printed, to show which step objected.
    EXPECT_EQ(!lines.empty(), c.any_line) << (lines.empty() ? "" : lines.front());
  }
  // Only screenshot has the rule.
  EXPECT_TRUE(check_tool_arguments("get_nodes", json_of(R"({"frame": {}, "maxWidth": 2000})"), json_of("{}")).empty());
}

TEST(ToolCallCheck, BatchLinesNameTheMemberAndItsKind) {
  // The small schema allows three members and types only kind and x, so each expected line can be
  // traced to one input.
  const auto schema = json_of(
      R"({"type": "object", "properties": {"edits": {"type": "array", "maxItems": 3,
          "items": {"type": "object", "properties": {"kind": {"type": "string"}, "x": {"type": "number"}}}}}})");
  // Four members break maxItems. Member 1 has a string for x and a space in its kind, member 2 has
  // only the bad x, and members 0 and 3 are valid in themselves.
  const auto arguments = json_of(
      R"({"edits": [{"kind": "moveNode", "x": 1}, {"kind": "move node", "x": "a"}, {"kind": "moveNode", "x": "b"},
                    {"kind": "resizeNode2", "x": 4}]})");
  const auto lines = check_tool_arguments("apply_edits", arguments, schema);
  // Stops the test on a wrong count, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u);
  // The line about the whole array has no member index, so it keeps its form.
  EXPECT_EQ(lines[0], "  edits: Too big: expected array to have <=3 items");
  EXPECT_EQ(lines[1], "  member 1 (unknown) edits.1.x: Invalid input: expected number, received string");
  EXPECT_EQ(lines[2], "  member 2 (moveNode) edits.2.x: Invalid input: expected number, received string");
  // Another tool keeps the schema's lines as they are.
  const auto plain = check_tool_arguments("set_node_fill", arguments, schema);
  EXPECT_TRUE(plain[2].starts_with("  edits.2.x: ")) << plain[2];
}

TEST(ToolCallCheck, BatchLabelsOfEveryShapeOfLine) {
  // Member 0 has a usable kind. The others in turn start with a digit, hold a number, have no
  // kind, sit on either side of the 64-character limit and use a letter outside ASCII.
  const auto arguments = json_of(
      R"({"edits": [{"kind": "moveNode"}, {"kind": "9lives"}, {"kind": 3}, {},
                    {"kind": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
                    {"kind": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, {"kind": "é"}]})");
  // 18446744073709551615 is the largest 64-bit value, so it parses and is labelled although no
  // such member exists; one more overflows and the line stays as it was. "+0" is read as index 0,
  // but the text after the label keeps its plus sign.
  const std::pair<std::string, std::string> cases[] = {
      {"  edits.0.x: bad", "  member 0 (moveNode) edits.0.x: bad"},
      {"  edits.+0: bad", "  member 0 (moveNode) edits.+0: bad"},
      {"  edits.0: bad", "  member 0 (moveNode) edits.0: bad"},
      {"  edits.1.x: bad", "  member 1 (unknown) edits.1.x: bad"},
      {"  edits.2.x: bad", "  member 2 (unknown) edits.2.x: bad"},
      {"  edits.3.x: bad", "  member 3 (unknown) edits.3.x: bad"},
      {"  edits.4.x: bad", "  member 4 (aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa) edits.4.x: bad"},
      {"  edits.5.x: bad", "  member 5 (unknown) edits.5.x: bad"},
      {"  edits.6.x: bad", "  member 6 (unknown) edits.6.x: bad"},
      // Past the end of the batch: labelled, not dropped.
      {"  edits.7.x: bad", "  member 7 (unknown) edits.7.x: bad"},
      {"  edits.18446744073709551615.x: bad", "  member 18446744073709551615 (unknown) edits.18446744073709551615.x: bad"},
      // Not a member index: left alone.
      {"  edits.18446744073709551616.x: bad", "  edits.18446744073709551616.x: bad"},
      {"  edits.+.x: bad", "  edits.+.x: bad"},
      {"  edits.-1.x: bad", "  edits.-1.x: bad"},
      {"  edits.1a: bad", "  edits.1a: bad"},
      {"  edits.: bad", "  edits.: bad"},
      {"  edits: Too small: expected array to have >=1 items", "  edits: Too small: expected array to have >=1 items"},
      {"  (root): Unrecognized key: \"editss\"", "  (root): Unrecognized key: \"editss\""},
  };
  for (const auto& [line, expected] : cases) {
    // Each case gets a list of its own with one line, so front() is the whole result.
    params::Messages lines = {line};
    label_batch_members(arguments, lines);
    EXPECT_EQ(lines.front(), expected);
  }
  // A batch that is not an array labels every member "unknown".
  params::Messages lines = {"  edits.0.x: bad"};
  // The key "0" inside an object is not taken for an index: the kind is looked up only in an
  // array.
  label_batch_members(json_of(R"({"edits": {"0": {"kind": "moveNode"}}})"), lines);
  EXPECT_EQ(lines.front(), "  member 0 (unknown) edits.0.x: bad");
}

TEST(ToolCallCheck, RefusalListsEveryLineWithoutATrailingFeed) {
  // Two lines show that the feed stands between lines and not after the last.
  EXPECT_EQ(refusal_text("scale_nodes", {"  (root): Supply exactly one of factor or factors", "  origin: bad"}),
            "scale_nodes was called with arguments it cannot use:\n  (root): Supply exactly one of factor or "
            "factors\n  origin: bad");
  // Here the lines come from the real check, so this also proves that an unknown key gives exactly
  // one line.
  const auto lines = check_tool_arguments("get_state", json_of(R"({"bogus": 1})"), *input_schema(*find_tool("get_state")));
  EXPECT_EQ(refusal_text("get_state", lines),
            "get_state was called with arguments it cannot use:\n  (root): Unrecognized key: \"bogus\"");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
