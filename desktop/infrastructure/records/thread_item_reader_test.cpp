/*
 * Checks the thread line reader against `application::agent::thread_line`, the writer, and against
 * lines written by hand. Items from `every_variant` must survive a round trip, and exact expected
 * texts pin the written form, so that writer and reader cannot drift together unnoticed. The
 * remaining tests feed the reader directly: other spellings of one item that must read alike,
 * malformed lines that must fail, and nesting on both sides of the limit.
 */
#include "infrastructure/records/thread_item_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/agent/thread_item.hpp"

namespace florn::infrastructure::records {
namespace FLORN_UNIT {

using application::agent::AssistantPart;
using application::agent::ThreadItem;
using application::agent::ToolCall;
using application::agent::ToolPart;
using application::agent::ToolResult;
using application::agent::TurnInput;

// Texts that would break a line or an escape if written carelessly.
const std::string kAwkward = "a\nb \"q\" back\\slash \x01 \u00e9 \t\r\b\f\x1f end";

// Gives the round trip an example of each item kind and each part kind, with awkward as well as
// empty texts. The list is kept by hand, so a new variant is not covered until it is added here.
std::vector<ThreadItem> every_variant() {
  ToolResult result;
  result.parts.push_back(ToolPart{ToolPart::Text{kAwkward}});
  // The numbers sit at the edges of their types: 4294967295 is the largest 32-bit unsigned value
  // and 18446744073709551615 the largest 64-bit one. The next image has zeros and no downscale
  // value.
  result.parts.push_back(ToolPart{ToolPart::Image{std::string(64, 'a'), 4294967295U, 7, 18446744073709551615ULL}});
  result.parts.push_back(ToolPart{ToolPart::Image{"b", 0, 0, std::nullopt}});
  result.is_error = true;
  // Some texts here look like JSON but are plain strings to the reader. The arguments `{"a":` are
  // cut short and the provider block has uneven spacing; both must come back character for
  // character, neither parsed nor tidied.
  return {
      ThreadItem{ThreadItem::User{TurnInput{kAwkward, kAwkward + "s", ""}, "t:1"}},
      ThreadItem{ThreadItem::User{TurnInput{"", "", ""}, ""}},
      ThreadItem{ThreadItem::Assistant{{
          AssistantPart{AssistantPart::Text{kAwkward}},
          AssistantPart{AssistantPart::Reasoning{kAwkward}},
          AssistantPart{AssistantPart::SignedReasoning{"anthropic", kAwkward, "sig"}},
          AssistantPart{AssistantPart::SignedReasoning{"other", "", std::nullopt}},
          AssistantPart{AssistantPart::ProviderBlock{"anthropic", R"({"type": "x", "a" :[1]})"}},
          AssistantPart{ToolCall{"call_1", "read", "{\"a\":"}},
          AssistantPart{ToolCall{"call_2", "edit", ""}},
      }}},
      ThreadItem{ThreadItem::Assistant{}},
      ThreadItem{ThreadItem::ToolResult{"call_1", result, "t:1"}},
      ThreadItem{ThreadItem::ToolResult{"call_2", ToolResult{}, std::nullopt}},
      ThreadItem{ThreadItem::Compaction{kAwkward, 18446744073709551615ULL}},
      ThreadItem{ThreadItem::Compaction{"", 0}},
  };
}

TEST(ThreadLine, EveryVariantRoundTripsAsOneLine) {
  for (const ThreadItem& item : every_variant()) {
    const std::string line = application::agent::thread_line(item);
    SCOPED_TRACE(line);
    // `find` gives the first line feed, so finding it at the last position proves there is no
    // other. The line feeds inside `kAwkward` must therefore have been escaped.
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    // The line is passed with its line feed still attached, as it would stand in a file.
    auto read = read_thread_line(line);
    // An assertion rather than an expectation, since the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, item);
  }
}

// Pins the exact bytes: the tag comes first, and an absent optional is written as `null` rather
// than left out.
TEST(ThreadLine, WritesMembersInDeclarationOrderWithNulls) {
  EXPECT_EQ(application::agent::thread_line(ThreadItem{ThreadItem::ToolResult{"c", ToolResult{}, std::nullopt}}),
            R"({"type":"tool_result","call_id":"c","result":{"parts":[],"is_error":false},"undo_group":null})"
            "\n");
  // The control character U+0001 is escaped, while `é` stays as raw UTF-8.
  EXPECT_EQ(application::agent::thread_line(ThreadItem{ThreadItem::User{TurnInput{"\x01\u00e9", "", ""}, "g"}}),
            "{\"type\":\"user\",\"input\":{\"text\":\"\\u0001\u00e9\",\"selection\":\"\",\"scene_summary\":\"\"},"
            "\"undo_group\":\"g\"}\n");
  EXPECT_EQ(application::agent::thread_line(ThreadItem{ThreadItem::Assistant{{
                AssistantPart{AssistantPart::SignedReasoning{"p", "t", std::nullopt}},
                AssistantPart{ToolCall{"i", "n", "{\"a\":"}},
            }}}),
            R"({"type":"assistant","parts":[{"SignedReasoning":{"provider":"p","text":"t","signature":null}},)"
            R"({"ToolCall":{"id":"i","name":"n","arguments":"{\"a\":"}}]})"
            "\n");
}

// Three spellings of one item. The first gives the optionals as `null`; the second omits them and
// puts the tags last; the third adds white space, an unknown nested member and a closing CR LF.
TEST(ThreadLine, ReadsOtherOrdersWhitespaceUnknownMembersAndAbsentOptionals) {
  // Width and height differ, so swapping them would show.
  const ThreadItem expected{ThreadItem::ToolResult{
      "c", ToolResult{{ToolPart{ToolPart::Image{"s", 2, 3, std::nullopt}}}, false}, std::nullopt}};
  const char* lines[] = {
      R"({"type":"tool_result","call_id":"c","result":{"parts":[{"type":"image","source":"s","width":2,"height":3,"downscale_to_pixels":null}],"is_error":false},"undo_group":null})",
      R"({"call_id":"c","result":{"is_error":false,"parts":[{"width":2,"height":3,"source":"s","type":"image"}]},"type":"tool_result"})",
      " {\t\"extra\" : {\"deep\": [1, {\"x\": null}]},\r\n \"type\" : \"tool_result\" , \"call_id\" : \"c\", "
      "\"result\": {\"parts\": [ {\"type\": \"image\", \"source\": \"s\", \"width\": 2, \"height\": 3} ], "
      "\"is_error\": false} }\r\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    auto read = read_thread_line(line);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, expected);
  }
}

// Near misses of valid lines: width 4294967296 is one past the 32-bit range, and `12.0` and `1e3`
// are refused although their values are whole.
TEST(ThreadLine, RefusesMalformedItems) {
  const char* lines[] = {
      R"({"type":"tool_result","call_id":"c","result":{"parts":[{"type":"image","source":"s","width":4294967296,"height":3}],"is_error":false}})",
      R"({"type":"tool_result","call_id":"c","result":{"parts":[{"type":"image","source":"s","width":12.0,"height":3}],"is_error":false}})",
      R"({"type":"tool_result","call_id":"c","result":{"parts":[],"is_error":0}})",
      R"({"type":"tool_result","call_id":"c","result":{"parts":[{"type":"text"}],"is_error":false}})",
      R"({"type":"tool_result","call_id":"c","call_id":"d","result":{"parts":[],"is_error":false}})",
      R"({"type":"compaction","summary":"s","discard_items":-1})",
      R"({"type":"compaction","summary":"s","discard_items":1e3})",
      R"({"type":"compaction","summary":null,"discard_items":1})",
      R"({"type":"assistant","parts":["Text"]})",
      R"({"type":"assistant","parts":[{"text":"x"}]})",
      R"({"type":"assistant","parts":[{"Text":"x","Reasoning":"y"}]})",
      R"({"type":"assistant","parts":[{}]})",
      R"({"type":"assistant","parts":[{"ToolCall":{"id":"a","id":"b","name":"n","arguments":""}}]})",
      R"({"type":"assistant","parts":[{"ToolCall":{"id":"a","name":"n"}}]})",
      R"({"type":"assistant","parts":{}})",
      R"({"type":"user","type":"user","input":{"text":"","selection":"","scene_summary":""},"undo_group":""})",
      R"({"type":"User","input":{"text":"","selection":"","scene_summary":""},"undo_group":""})",
      R"({"input":{"text":"","selection":"","scene_summary":""},"undo_group":""})",
      R"({"type":"user","input":{"text":"","selection":"","scene_summary":""}})",
      R"({"type":"user","input":{"text":"","selection":""},"undo_group":""})",
      R"({"type":"user","input":{"text":"","selection":"","scene_summary":""},"undo_group":""} {})",
      R"({"type":"user","input":{"text":"","selection":"","scene_summary":""},"undo_group":"","x":[})",
      "",
      "\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // Only the failure is checked, not its reason. A new line should be valid apart from the one
    // thing it tests, or it may pass for another cause.
    EXPECT_FALSE(read_thread_line(line));
  }
}

// The arrays sit in an unknown member, so the limit is shown to hold for skipped values too. The
// outer object is one level: 127 arrays make 128, which is allowed, and 128 make 129.
TEST(ThreadLine, NestingStopsAtItsLimit) {
  // The brackets balance at any depth, so only the nesting can cause a refusal.
  const auto nested = [](std::size_t depth) {
    return std::string(R"({"type":"compaction","summary":"s","discard_items":1,"x":)") + std::string(depth, '[') +
           std::string(depth, ']') + "}";
  };
  EXPECT_TRUE(read_thread_line(nested(kThreadLineDepth - 1)));
  EXPECT_FALSE(read_thread_line(nested(kThreadLineDepth)));
}

}  // namespace
}  // namespace florn::infrastructure::records
