// The request lines and messages of the interaction tools, the numbers and
// modifier flags written into them, and the keys of a typed text.

#include "mcp/interaction/request_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::json_of;

// US shown as "|" so the expected lines read as text.
std::string shown(std::string line) {
  // The line was taken by value, so the plan's own text keeps its real separators.
  for (char& c : line) {
    if (c == '\x1f') c = '|';
  }
  return line;
}

// The tool's arguments decoded and written back as the handler passes them,
// then planned: the lines joined by a line feed, " => " and the message.
std::string planned(std::string_view tool, std::string_view arguments) {
  // The lookup result is dereferenced unchecked, so a case must name a tool that is in the table.
  // A failed decode returns its message as the outcome, which lets a case expect an error in the
  // same column as a plan.
  auto object = find_tool(tool)->decode(json_of(arguments));
  if (!object) return object.error().message();
  auto plan = plan_call(tool, *object);
  if (!plan) return plan.error();
  std::string out;
  // Each line ends in a line feed, the last one too. An expected text that stops at "\n" therefore
  // stands for a ByReply plan, and one with "=> " after it for a Message plan.
  for (const std::string& line : plan->lines) out += shown(line) + "\n";
  if (plan->answer == AnswerKind::Message) out += "=> " + plan->message;
  return out;
}

TEST(InteractionRequests, Numbers) {
  struct Case {
    std::string_view json;
    std::string_view text;
  };
  // The cases sit on both sides of the switch to exponent form: 9.99e-7 keeps its exponent, while
  // 1e-6 is written out as 0.000001. Three spellings of zero must all give "0", and 100.0 must
  // lose its fraction.
  const Case cases[] = {
      {"0", "0"},          {"0.0", "0"},         {"-0.0", "0"},          {"1e-7", "1e-7"},
      {"-1e-7", "-1e-7"},  {"9.99e-7", "9.99e-7"}, {"2.5e-7", "2.5e-7"}, {"-3.25e-10", "-3.25e-10"},
      {"1e-6", "0.000001"}, {"100", "100"},      {"100.0", "100"},       {"12.5", "12.5"},
      {"-1000000", "-1000000"}, {"0.1", "0.1"}, {"0.30000000000000004", "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    // Names the failing row in the output, since all rows share one expectation.
    SCOPED_TRACE(c.json);
    EXPECT_EQ(number(json_of(c.json)), c.text);
  }
}

TEST(InteractionRequests, ModifiersAndKeys) {
  EXPECT_EQ(shown(modifiers(json_of(R"({"shift": true})"))), "0|1|0|0");
  EXPECT_EQ(shown(modifiers(json_of("{}"))), "0|0|0|0");
  // Members that are present but not JSON true count as not held: false, null and even the number
  // 1.
  EXPECT_EQ(shown(modifiers(json_of(R"({"command": false, "alt": null, "control": 1})"))), "0|0|0|0");
  // No object at all must still give four fields, because move_cursor and press_pointer rely on
  // that when the call has no modifiers.
  EXPECT_EQ(shown(modifiers(json::Value())), "0|0|0|0");
  EXPECT_EQ(shown(modifiers(json_of(R"({"command": true, "shift": true, "alt": true, "control": true})"))),
            "1|1|1|1");
  // The emoji takes four bytes in UTF-8 yet stays one key, while the letter e and the combining
  // accent after it become two.
  EXPECT_EQ(keys("a😀e\u0301"), (std::vector<std::string>{"a", "😀", "e", "\u0301"}));
}

TEST(InteractionRequests, CanvasInputLines) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view plan;
  };
  const Case cases[] = {
      {"click", R"({"x": 10, "y": 20})", "click|10|20\n=> Clicked at 10, 20."},
      {"click", R"({"x": 10, "y": 20, "count": 1})", "click|10|20\n=> Clicked at 10, 20."},
      {"click", R"({"x": 10, "y": 20, "count": 2})", "click|10|20|2\n=> Clicked at 10, 20."},
      {"click", R"({"x": 1e-7, "y": 100.0})", "click|1e-7|100\n=> Clicked at 1e-7, 100."},
      {"scroll", R"({"x": 1.5, "y": 2, "dx": 0, "dy": -40})", "scroll|1.5|2|0|-40\n=> Scrolled at 1.5, 2 by 0, -40."},
      {"move_cursor", R"({"x": 5, "y": 6, "modifiers": {"shift": true}})",
       "cursor|5|6|0|1|0|0\n=> The pointer is at 5, 6."},
      {"move_cursor", R"({"x": 5, "y": 6})", "cursor|5|6|0|0|0|0\n=> The pointer is at 5, 6."},
      {"press_pointer", R"({"pressed": true})", "press|1|0|0|0|0\n=> The left button is down."},
      {"press_pointer", R"({"pressed": false, "modifiers": {"alt": true}})",
       "press|0|0|0|1|0\n=> The left button is up."},
      {"press_key", R"({"key": "a"})", "key|a|1\nkey|a|0\n=> tap a."},
      {"press_key", R"({"key": "a", "action": "press"})", "key|a|1\n=> press a."},
      {"press_key", R"({"key": "a", "action": "release"})", "key|a|0\n=> release a."},
      {"press_key", R"({"key": "enter", "action": "tap"})", "key|enter|1\nkey|enter|0\n=> tap enter."},
      {"press_key", R"({"key": "z", "modifiers": {"command": true}})",
       "key|z|1|1|0|0|0\nkey|z|0|1|0|0|0\n=> tap z."},
      // Key names go as the editor spells them; a single character keeps
      // its case.
      {"press_key", R"({"key": "Enter"})", "key|enter|1\nkey|enter|0\n=> tap enter."},
      {"press_key", R"({"key": "ArrowLeft", "action": "press"})", "key|arrowleft|1\n=> press arrowleft."},
      {"press_key", R"({"key": "BAC\u212ASPACE", "action": "release"})", "key|backspace|0\n=> release backspace."},
      {"press_key", R"({"key": "A"})", "key|A|1\nkey|A|0\n=> tap A."},
      {"type_text", R"({"text": "a😀"})", "key|a|1\nkey|a|0\nkey|😀|1\nkey|😀|0\n=> Typed 2 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.arguments));
    EXPECT_EQ(planned(c.tool, c.arguments), c.plan);
  }
}

TEST(InteractionRequests, PlaybackRowAndRecoveryLines) {
  // Ids in full UUID form, because these lines must get through both the argument decoding and the
  // protocol's decoder.
  const std::string s = "0190a0b0-0000-7000-8000-000000000001";
  const std::string n = "0190a0b0-0000-7000-8000-000000000002";
  // A run of members without the outer braces, so that each case can add its own members before
  // closing the object.
  const std::string token = R"("prototypeSession": ")" + s + R"(", "prototypeRevision": "7")";
  struct Case {
    std::string tool;
    std::string arguments;
    std::string plan;
  };
  // Every expected line holds the optional members too: "phase" shows up as begin when not given,
  // and the adopt_recovery flags as 0, ahead of the id. The clock case uses 9007199254740991,
  // which is 2^53 - 1, to show that a large integer keeps all its digits and takes no exponent.
  const Case cases[] = {
      {"get_prototype", "{}", "prototypeget\n"},
      {"get_prototype", R"({"authored": false})", "prototypeget\n"},
      {"get_prototype", R"({"authored": true})", "prototypesettingsget\n"},
      {"start_prototype", R"({"screen": {"type": "scene", "scene": ")" + s + R"("}})", "prototypestart|scene|" + s + "\n"},
      {"start_prototype", R"({"screen": {"type": "artboard", "scene": ")" + s + R"(", "node": ")" + n + R"("}})",
       "prototypestart|artboard|" + s + "|" + n + "\n"},
      {"stop_prototype", "{" + token + "}", "prototypestop|" + s + "|7\n"},
      {"prototype_back", "{" + token + "}", "prototypeback|" + s + "|7\n"},
      {"trigger_prototype", "{" + token + R"(, "trigger": "click", "activation": {"type": "point", "x": 10, "y": 2.5}})",
       "prototypetrigger|" + s + "|7|click|begin|point|10|2.5\n"},
      {"trigger_prototype",
       "{" + token + R"(, "trigger": "hover", "phase": "end", "activation": {"type": "node", "node": ")" + n + R"("}})",
       "prototypetrigger|" + s + "|7|hover|end|node|" + n + "\n"},
      {"open_prototype_overlay", "{" + token + R"(, "overlay": ")" + n + R"("})",
       "prototypeopenoverlay|" + s + "|7|" + n + "\n"},
      {"scroll_prototype_to", "{" + token + R"(, "to": ")" + n + R"("})", "prototypescrollto|" + s + "|7|" + n + "\n"},
      {"advance_prototype_clock", "{" + token + R"(, "ms": 9007199254740991})",
       "prototypeadvance|" + s + "|7|9007199254740991\n"},
      {"get_interactions", R"({"node": ")" + n + R"("})", "interactions|" + n + "\n"},
      {"remove_interaction", R"({"node": ")" + n + R"(", "index": 3})", "removeinteraction|" + n + "|3\n"},
      {"get_recovery", "{}", "recovery\n"},
      {"adopt_recovery", R"({"recovery": ")" + s + R"("})", "adoptrecovery|0|0|" + s + "\n"},
      {"adopt_recovery", R"({"recovery": ")" + s + R"(", "discard": true, "detached": false})",
       "adoptrecovery|1|0|" + s + "\n"},
      {"discard_recovery", R"({"recovery": ")" + s + R"("})",
       "discardrecovery|" + s + "\n=> Recovery state discarded."},
      // A line the protocol's decoder refuses is never sent.
      {"get_interactions", R"({"node": "not-a-handle"})", "validated interaction request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.arguments);
    EXPECT_EQ(planned(c.tool, c.arguments), c.plan);
  }
  // These two calls skip the decoding in planned() to reach checks in plan_call itself. They need
  // named values, as plan_call takes its arguments by non-const reference.
  json::Value not_an_object = json::Value::array({});
  EXPECT_EQ(plan_call("click", not_an_object).error(), "validated interaction request");
  json::Value empty = json::Value::object({});
  // A name that none of the three groups knows falls through all of them and fails with the same
  // text as malformed arguments.
  EXPECT_EQ(plan_call("create_frame", empty).error(), "validated interaction request");
}

TEST(InteractionRequests, DefaultsFilledIntoTheArguments) {
  json::Value key = json_of(R"({"key": "a"})");
  // Asserted rather than expected, because the check after it makes sense only if planning got far
  // enough to succeed.
  ASSERT_TRUE(plan_call("press_key", key));
  // The caller's own object is inspected, not the plan: the default has to be visible there after
  // the call.
  EXPECT_EQ(testing::text_of(key), R"({"action":"tap","key":"a"})");
  // The line break inside the raw string falls between two members, where JSON allows white space.
  json::Value trigger = json_of(R"({"prototypeSession": "0190a0b0-0000-7000-8000-000000000001",
      "prototypeRevision": "0", "trigger": "press", "activation": {"type": "point", "x": 0, "y": 0}})");
  ASSERT_TRUE(plan_call("trigger_prototype", trigger));
  EXPECT_EQ(trigger.find("phase")->as_string(), "begin");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::interaction
