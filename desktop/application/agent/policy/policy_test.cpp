/*
 * Checks the request policy through its public functions, mostly with tables of cases whose
 * numbers sit on or just past a limit. The helpers build tools and thread items with a chosen text
 * size, and the tests feed them through `prefix`, `request` and `apply` as a turn would. The
 * written JSON of an item is longer than its text, and several cases rely on those extra bytes to
 * cross a token limit.
 */
#include "application/agent/policy/policy.hpp"

#include <gtest/gtest.h>

namespace florn::application::agent::policy {
namespace FLORN_UNIT {

// Name, core flag and kind are chosen by the caller; the budgets keep the descriptor's defaults
// unless a test sets them.
ToolDescriptor tool(std::string name, bool core, ToolKind kind = ToolKind::Read) {
  ToolDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.description = "d";
  descriptor.schema = json::Value::object({{"type", json::Value::string("object")}});
  descriptor.core = core;
  descriptor.kind = kind;
  return descriptor;
}

// The size counts only the text. An item of 4 * N bytes therefore estimates to more than N tokens
// once its JSON wrapping is added.
ThreadItem user_of(std::size_t bytes) {
  return ThreadItem{ThreadItem::User{TurnInput{std::string(bytes, 'u'), "", ""}, "g"}};
}
ThreadItem assistant_of(std::size_t bytes) {
  return ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{std::string(bytes, 'a')}}}}};
}
ThreadItem result_of(std::size_t bytes) {
  return ThreadItem{ThreadItem::ToolResult{"c", ToolResult::from_text(std::string(bytes, 'r')), std::nullopt}};
}

// The rows let each candidate win in turn or meet an edge: 15% of 200000 is 30000; 15% of 50000 is
// only 7500, so the 16000 minimum holds; 150000 beats an output limit of 128000; and a window of
// 10000 lies below the minimum. In the last row the multiplication by 15 saturates, so the share
// is the largest integer divided by 100.
TEST(Policy, BudgetKeepsTheLargestReserve) {
  const struct {
    std::uint64_t window, max_output, reserve, budget;
  } cases[] = {
      {200000, 8000, 30000, 170000},
      {50000, 4000, 16000, 34000},
      {1000000, 128000, 150000, 850000},
      {10000, 4000, 16000, 0},
      {std::numeric_limits<std::uint64_t>::max(), 0, std::numeric_limits<std::uint64_t>::max() / 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    ModelCapabilities caps;
    caps.context_window = c.window;
    caps.max_output = c.max_output;
    const Budget got = budget(caps);
    EXPECT_EQ(got.reserve, c.reserve);
    // The last row checks the reserve alone; its budget column is not compared.
    if (c.window != std::numeric_limits<std::uint64_t>::max()) {
      EXPECT_EQ(got.budget, c.budget);
    }
  }
}

TEST(Policy, NeedsCompactionOnlyPastTheBudgetAndNeverForServerCompaction) {
  AgentSession session;
  session.thread_id = "t";
  session.capabilities.context_window = 50000;
  session.capabilities.max_output = 4000;
  // One prefix serves all the requests below, because the capabilities changed later do not affect
  // it; `request` copies them from the session afresh each time.
  const RequestPrefix p = prefix(session, {});
  std::vector<ThreadItem> items{user_of(10)};
  EXPECT_FALSE(needs_compaction(request(session, p, items, {}, {})));
  // The budget is 50000 - 16000 = 34000 tokens. This text alone fills it, and the rest of the JSON
  // takes the request over.
  items.push_back(assistant_of(34000 * 4));
  EXPECT_TRUE(needs_compaction(request(session, p, items, {}, {})));
  session.capabilities.server_compaction = true;
  EXPECT_FALSE(needs_compaction(request(session, p, items, {}, {})));
  session.capabilities.server_compaction = false;
  session.capabilities.context_window = 1000;  // the reserve is larger than the window
  // With a budget of 0, even a request without items is too large, since its frame has bytes of
  // its own.
  EXPECT_TRUE(needs_compaction(request(session, p, std::vector<ThreadItem>{}, {}, {})));
}

// In "large last item" the final item passes 20000 tokens alone but is exempt, so the item before
// it is the one that crosses and the split is 2. In "moved back to the first" the crossing at item
// 0 gives 1, and the tool result there moves the split to 0, meaning nothing is replaced.
TEST(Policy, CompactSplitKeepsTheTailAndNeverStartsItWithAToolResult) {
  const struct {
    std::string name;
    std::vector<ThreadItem> items;
    std::uint64_t split;
  } cases[] = {
      {"small", {user_of(100), assistant_of(100), user_of(100)}, 0},
      {"large last item", {user_of(100), assistant_of(100), assistant_of(30000 * 4)}, 2},
      {"crossing at the assistant", {user_of(100), assistant_of(20000 * 4), result_of(100), user_of(100)}, 1},
      {"moved back to the first", {result_of(20000 * 4), result_of(100), user_of(100)}, 0},
      {"empty", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compact_split(c.items), c.split);
  }
}

TEST(Policy, ApplyPutsACompactionFirstAfterDroppingWhatItReplaces) {
  std::vector<ThreadItem> conversation{user_of(1), assistant_of(1), user_of(2)};
  // Asks for five items to be dropped where only three exist, so the count is clamped and the
  // compaction stands alone.
  const ThreadItem all{ThreadItem::Compaction{"s", 5}};
  apply(conversation, all);
  EXPECT_EQ(conversation, std::vector<ThreadItem>{all});
  // A count of 0 drops nothing, not even the earlier compaction, which moves to second place.
  const ThreadItem none{ThreadItem::Compaction{"n", 0}};
  apply(conversation, none);
  EXPECT_EQ(conversation, (std::vector<ThreadItem>{none, all}));
  apply(conversation, user_of(3));
  EXPECT_EQ(conversation.back(), user_of(3));
}

// The kept item lengths give the measured form's length after every kind
// of change: empty, appended items of each kind, compactions dropping some,
// all and none.
TEST(Policy, MeasuredItemsFollowTheConversationAndGiveTheMeasuredLength) {
  AgentSession session;
  session.thread_id = "t";
  session.capabilities.context_window = 50000;
  session.capabilities.max_output = 4000;
  const std::vector<ToolDescriptor> tools{tool("a", true), tool("b", false)};
  const RequestPrefix p = prefix(session, tools);
  // The frame must come from the same session, prefix and tools as the later requests, since only
  // the items may differ.
  const std::size_t frame = measured_form(request(session, p, std::vector<ThreadItem>{}, {}, tools)).size();
  std::vector<ThreadItem> conversation;
  MeasuredItems measured;
  // Compares the running total with a request written out in full, so an error in a length or a
  // comma count shows at the step that caused it.
  const auto expect_in_step = [&] {
    EXPECT_EQ(measured.bytes.size(), conversation.size());
    EXPECT_EQ(measured_length(frame, measured), measured_form(request(session, p, conversation, {}, tools)).size());
  };
  expect_in_step();
  // The conversation grows to three items, becomes the summary and the tool result after the first
  // compaction, then reaches four items. The count of 99 clears them all, leaving one compaction
  // before the last append.
  const ThreadItem steps[] = {user_of(3),
                              assistant_of(10),
                              result_of(7),
                              ThreadItem{ThreadItem::Compaction{"s", 2}},
                              user_of(1),
                              ThreadItem{ThreadItem::Compaction{"none", 0}},
                              ThreadItem{ThreadItem::Compaction{"all", 99}},
                              result_of(2)};
  for (const ThreadItem& item : steps) {
    apply(conversation, measured, item);
    expect_in_step();
  }
  // Both overloads must agree, whether the size is tracked or freshly written.
  EXPECT_EQ(needs_compaction(session.capabilities, measured_length(frame, measured)),
            needs_compaction(request(session, p, conversation, {}, tools)));
}

TEST(Policy, PrefixHoldsSortedCoreToolsAndOneBuiltInSearch) {
  AgentSession session;
  session.system_prompt = "sys";
  const std::vector<ToolDescriptor> tools{tool("zeta", true), tool("find_tools", true), tool("alpha", true),
                                          tool("deferred", false)};
  RequestPrefix p = prefix(session, tools);
  std::vector<std::string> names;
  for (const auto& t : p.tools) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "find_tools", "zeta"}));
  // Comparing the whole descriptor shows that the built-in tool took the place of the listed one,
  // whose description is only "d".
  EXPECT_EQ(p.tools[1], find_descriptor());
  EXPECT_EQ(p.system_prompt, "sys");

  session.capabilities.native_tool_search = true;
  p = prefix(session, tools);
  EXPECT_EQ(p.tools.size(), 2U);
  // All the tools are passed as discovered, yet none may appear, because a model with native
  // search gets no discovered list.
  const ModelRequest r = request(session, p, {}, tools, tools);
  EXPECT_TRUE(r.discovered_tools.empty());
  ASSERT_EQ(r.deferred_tools.size(), 1U);
  EXPECT_EQ(r.deferred_tools[0].name, "deferred");
}

TEST(Policy, ForbiddenOutputLimitLeavesTheRequestAndItsMeasureWithout) {
  AgentSession session;
  session.capabilities.max_output = 9;
  EXPECT_EQ(request(session, {}, {}, {}, {}).max_output_tokens, std::optional<std::uint64_t>(9));
  EXPECT_NE(measured_form(request(session, {}, {}, {}, {})).find("\"max_output_tokens\":9"), std::string::npos);
  session.capabilities.forbidden_request_fields = {"temperature", "max_output_tokens"};
  const ModelRequest r = request(session, {}, {}, {}, {});
  EXPECT_EQ(r.max_output_tokens, std::nullopt);
  // The colon matters: the name is still written as a plain string in the list of forbidden
  // fields, so a search without it would match.
  EXPECT_EQ(measured_form(r).find("\"max_output_tokens\":"), std::string::npos);
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // form opens with the prefix.
  EXPECT_EQ(measured_form(r).rfind("{\"prefix\":{\"tools\":[],\"system_prompt\":\"\",\"project_context\":\"\"},", 0),
            0U);
}

TEST(Policy, TruncateKeepsHeadAndTailAtCharacterBoundaries) {
  ToolDescriptor budgeted = tool("t", true);
  budgeted.text_budget_bytes = 10;
  const struct {
    std::vector<std::string> texts;
    std::string expected;
  } cases[] = {
      {{"abcdefghijkl"}, "[truncated: original 12 bytes]\nabcde\n\u2026\nhijkl"},
      {{"abcdef", "ghijkl"}, "[truncated: original 12 bytes]\nabcde\n\u2026\nhijkl"},
      // "é" is two bytes: the head ends before it, the tail starts after it.
      {{"abcd\u00e9f\u00e9hijk"}, "[truncated: original 13 bytes]\nabcd\n\u2026\nhijk"},
      {{"abcdefghij"}, "abcdefghij"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ToolResult result;
    for (const auto& text : c.texts) result.parts.push_back(ToolPart{ToolPart::Text{text}});
    // The image shows that cutting text leaves images in place, behind the merged text part.
    result.parts.push_back(ToolPart{ToolPart::Image{"img", 1, 1, std::nullopt}});
    result.is_error = true;
    const ToolResult out = truncate(result, budgeted, true);
    EXPECT_TRUE(out.is_error);
    // Exactly 10 bytes meet the budget without passing it, so the result has to come back
    // unchanged, with no note added.
    if (c.expected == "abcdefghij") {
      EXPECT_EQ(out, result);
      continue;
    }
    ASSERT_EQ(out.parts.size(), 2U);
    EXPECT_EQ(out.parts[0], ToolPart{ToolPart::Text{c.expected}});
    EXPECT_TRUE(std::holds_alternative<ToolPart::Image>(out.parts[1].kind));
  }
}

TEST(Policy, TruncateSharesThePixelBudgetOrOmitsImages) {
  ToolDescriptor budgeted = tool("t", true);
  ToolResult result;
  result.parts.push_back(ToolPart{ToolPart::Image{"a", 1920, 1080, std::nullopt}});
  result.parts.push_back(ToolPart{ToolPart::Text{"between"}});
  result.parts.push_back(ToolPart{ToolPart::Image{"b", 1920, 1080, std::nullopt}});
  // The image has 100 pixels and its own limit of 50. The first image uses up the default budget,
  // so the limit is lowered to 0 rather than kept.
  result.parts.push_back(ToolPart{ToolPart::Image{"c", 10, 10, 50}});
  ToolResult out = truncate(result, budgeted, true);
  EXPECT_EQ(std::get<ToolPart::Image>(out.parts[0].kind).downscale_to_pixels, std::nullopt);
  EXPECT_EQ(std::get<ToolPart::Image>(out.parts[2].kind).downscale_to_pixels, std::optional<std::uint64_t>(0));
  EXPECT_EQ(std::get<ToolPart::Image>(out.parts[3].kind).downscale_to_pixels, std::optional<std::uint64_t>(0));

  // `truncate` takes its argument by value, so `result` still holds the original images for this
  // second call.
  out = truncate(result, budgeted, false);
  ASSERT_EQ(out.parts.size(), 4U);
  EXPECT_EQ(out.parts[0], ToolPart{ToolPart::Text{"[image omitted: model does not accept images]"}});
  EXPECT_EQ(out.parts[1], ToolPart{ToolPart::Text{"between"}});
}

}  // namespace
}  // namespace florn::application::agent::policy
