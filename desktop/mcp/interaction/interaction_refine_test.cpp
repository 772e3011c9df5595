// The interaction tools' refinement step: its own lines, the lines of the
// validator it drops or rewrites, and the order it sorts them in.

#include "mcp/interaction/interaction_refine.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mcp/lib/tool_call_check.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::json_of;

// Written out again because the constant in the implementation has internal linkage. A change of
// the key names has to be made in both.
constexpr std::string_view kKeyLine =
    "  key: must be a single character or one of: space, escape, enter, backspace, delete, tab, arrowleft, "
    "arrowright, arrowup, arrowdown";
constexpr std::string_view kUuid = "0190a0b0-0000-7000-8000-00000000000a";

// Takes the lines by value and edits its own copy, so a caller can compare the result with the
// list it passed in.
params::Messages refined(std::string_view tool, const json::Value& arguments, params::Messages lines = {}) {
  refine(tool, arguments, lines);
  return lines;
}

// Each line ends in a line break, so an empty list gives "" and differs from a list that holds an
// empty line.
std::string joined(const params::Messages& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(InteractionRefine, KeyNames) {
  struct Case {
    std::string key;
    bool passes;
  };
  const Case cases[] = {
      {"a", true},     {"A", true},        {"é", true},     {"😀", true},       {"Enter", true},
      {"ArrowLeft", true}, {"TAB", true},  {"BAC\u212ASPACE", true}, {"ctrl", false}, {"f1", false},
      {"", false},     {"ab", false},      {"entér", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Built as a value and not parsed from text, so the keys need no JSON escaping.
    json::Value arguments = json::Value::object({{"key", json::Value::string(c.key)}});
    const auto lines = refined("press_key", arguments);
    EXPECT_EQ(joined(lines), c.passes ? "" : std::string(kKeyLine) + "\n");
  }
  // An empty key keeps the validator's own line beside the refinement's.
  EXPECT_EQ(joined(refined("press_key", json_of(R"({"key": ""})"),
                           {"  key: Too small: expected string to have >=1 characters"})),
            "  key: Too small: expected string to have >=1 characters\n" + std::string(kKeyLine) + "\n");
}

TEST(InteractionRefine, TypedTextCountsCharacters) {
  const std::string emoji = "😀";
  std::string fits;
  // Exactly at the limit: 4096 characters, but 4096 x 4 = 16384 bytes. Counting bytes would refuse
  // it.
  for (int i = 0; i < 4096; ++i) fits += emoji;
  const params::Messages validator = {"  text: Too big: expected string to have <=4096 characters"};
  EXPECT_TRUE(refined("type_text", json::Value::object({{"text", json::Value::string(fits)}}), validator).empty());
  // One character more, 4097, and the validator's line has to stay, unchanged and without a second
  // one beside it.
  EXPECT_EQ(refined("type_text", json::Value::object({{"text", json::Value::string(fits + emoji)}}), validator),
            validator);
  // A number has no length to count, so there is no ground for dropping the line.
  EXPECT_EQ(refined("type_text", json_of(R"({"text": 3})"), validator), validator);
}

TEST(InteractionRefine, CountRevisionAndRecovery) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view lines;
  };
  // The pairs sit on the borders of the rules: 2.0 equals an allowed count and 1.5 does not;
  // 18446744073709551615 is the largest 64-bit value and the next number is one too many; "0" is
  // canonical and "007" is not. A revision given as a number yields no line, as that rule reads
  // strings only. Recovery ids pass in upper case but not without hyphens.
  const Case cases[] = {
      {"click", R"({"x": 1, "y": 1, "count": 2})", ""},
      {"click", R"({"x": 1, "y": 1, "count": 2.0})", ""},
      {"click", R"({"x": 1, "y": 1})", ""},
      {"click", R"({"x": 1, "y": 1, "count": 4})", "  count: Invalid input\n"},
      {"click", R"({"x": 1, "y": 1, "count": "2"})", "  count: Invalid input\n"},
      {"click", R"({"x": 1, "y": 1, "count": null})", "  count: Invalid input\n"},
      {"click", R"({"x": 1, "y": 1, "count": 1.5})", "  count: Invalid input\n"},
      {"prototype_back", R"({"prototypeRevision": "0"})", ""},
      {"prototype_back", R"({"prototypeRevision": "18446744073709551615"})", ""},
      {"prototype_back", R"({"prototypeRevision": ""})", "  prototypeRevision: must be canonical unsigned decimal\n"},
      {"prototype_back", R"({"prototypeRevision": "007"})",
       "  prototypeRevision: must be canonical unsigned decimal\n"},
      {"prototype_back", R"({"prototypeRevision": "-1"})", "  prototypeRevision: must be canonical unsigned decimal\n"},
      {"prototype_back", R"({"prototypeRevision": "1e3"})", "  prototypeRevision: must be canonical unsigned decimal\n"},
      {"prototype_back", R"({"prototypeRevision": "18446744073709551616"})",
       "  prototypeRevision: must fit unsigned 64-bit prototype revision\n"},
      {"prototype_back", R"({"prototypeRevision": 5})", ""},
      {"adopt_recovery", R"({"recovery": "0190A0B0-0000-7000-8000-00000000000A"})", ""},
      {"adopt_recovery", R"({"recovery": "0190a0b0000070008000000000000000"})",
       "  recovery: must be a recovery id from get_recovery\n"},
      {"discard_recovery", R"({"recovery": "x"})", "  recovery: must be a recovery id from get_recovery\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    // No validator lines are passed in, so whatever comes out was added by the refinement.
    EXPECT_EQ(joined(refined(c.tool, json_of(c.arguments))), c.lines);
  }
  (void)kUuid;
}

TEST(InteractionRefine, SessionLineRewrittenInPlaceAndLinesSorted) {
  // The revision line is appended last and has to move up to second place. The keys are session 0,
  // revision 1, trigger 2, then {4, 0} for activation.type and {4, 2} for activation.x, which also
  // swaps the last two lines given.
  const auto lines = refined("trigger_prototype", json_of(R"({"prototypeRevision": "01"})"),
                             {"  trigger: bad", "  prototypeSession: must be a node handle from a create tool",
                              "  activation.x: low", "  activation.type: bad"});
  EXPECT_EQ(joined(lines),
            "  prototypeSession: must be prototype session UUID returned by a prototype tool\n"
            "  prototypeRevision: must be canonical unsigned decimal\n"
            "  trigger: bad\n"
            "  activation.type: bad\n"
            "  activation.x: low\n");
  // "modifiers.shift" has the key {2, 1} and "modifiers" alone {2, kNotFound}, so the part comes
  // before the whole. "(root)" is no member and goes last.
  EXPECT_EQ(joined(refined("move_cursor", json::Value::object({}),
                           {"  (root): odd", "  modifiers.shift: a", "  modifiers: b", "  y: c", "  x: d"})),
            "  x: d\n  y: c\n  modifiers.shift: a\n  modifiers: b\n  (root): odd\n");
  const params::Messages unsorted = {"  y: c", "  x: d"};
  // create_frame is not in the table, so even lines that a listed tool would have sorted keep
  // their order.
  EXPECT_EQ(refined("create_frame", json::Value::object({}), unsorted), unsorted);
}

TEST(InteractionRefine, ProblemOrder) {
  constexpr std::string_view members[] = {"key", "modifiers", "action"};
  // A path without a dot has no second position: "action" is third in the list, hence 2 and
  // kNotFound.
  EXPECT_EQ(problem_order(members, "  action: x"), std::make_pair(std::size_t{2}, kNotFound));
  // "alt" is third among command, shift, alt and control, which is a list of its own and not the
  // one passed in.
  EXPECT_EQ(problem_order(members, "  modifiers.alt: x"), std::make_pair(std::size_t{1}, std::size_t{2}));
  EXPECT_EQ(problem_order(members, "  (root): x"), std::make_pair(kNotFound, kNotFound));
}

// The whole check of a call, validator and refinement together, as the
// server runs it before dispatching.
TEST(InteractionRefine, WithTheValidatorsOwnLines) {
  // The tool's real schema is looked up by name, and both results are dereferenced unchecked, so
  // the names used below have to be in the tool table.
  const auto lines = [](std::string_view tool, std::string_view arguments) {
    return joined(check_tool_arguments(tool, json_of(arguments), *input_schema(*find_tool(tool))));
  };
  // Both problems appear once, in the refinement's wording; the validator's handle line for the
  // session must not remain beside the new one.
  EXPECT_EQ(lines("stop_prototype", R"({"prototypeSession": "x", "prototypeRevision": "007"})"),
            "  prototypeSession: must be prototype session UUID returned by a prototype tool\n"
            "  prototypeRevision: must be canonical unsigned decimal\n");
  // Exactly one line: a count outside the constants must not be reported by the validator and the
  // refinement both.
  EXPECT_EQ(lines("click", R"({"x": 1, "y": 2, "count": 4})"), "  count: Invalid input\n");
  EXPECT_EQ(lines("click", R"({"x": 1, "y": 2, "count": 2.0})"), "");
  EXPECT_EQ(lines("press_key", R"({"key": "ctrl"})"), std::string(kKeyLine) + "\n");
  std::string text;
  // The same text at the limit as in the test above, this time against the schema's own length
  // rule. Any line that rule gives has to be gone at the end.
  for (int i = 0; i < 4096; ++i) text += "😀";
  EXPECT_EQ(lines("type_text", R"({"text": ")" + text + R"("})"), "");
  // The schema and the refinement must both take an upper-case id, otherwise a line would be left.
  EXPECT_EQ(lines("adopt_recovery", R"({"recovery": "0190A0B0-0000-7000-8000-00000000000A"})"), "");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::interaction
