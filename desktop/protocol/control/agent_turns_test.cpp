/*
 * Feeds literal JSON to `read_agent_turns` and checks both what is tolerated (unknown members,
 * nulls, absent optional members, unfamiliar words) and what makes the whole body fail.
 */
#include "protocol/control/agent_turns.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(ReadAgentTurns, ReadsTurnsAndSkipsUnknownMembers) {
  const auto history = read_agent_turns(R"( {"extra":{"deep":[1]},"turns":[
      {"id":"7","prompt":"make it blue","lines":["ok"],"outcome":"done","context":null,"result":null,"x":1},
      {"agent":"codex","approvals":[{"id":"a","tool":"edit","reason":"r","state":"weird"}],"id":"8",
       "context":{"scene":"0190A0000000700080000000000000AA","nodes":[{"handle":"0190a000-0000-7000-8000-000000000002","name":"n"}]},
       "prompt":"p","lines":[],"outcome":"failed","failure":"boom"}]} )");
  ASSERT_TRUE(history) << history.error().message();
  ASSERT_EQ(history->turns.size(), 2u);
  EXPECT_EQ(history->turns[0].prompt, "make it blue");
  EXPECT_EQ(history->turns[0].context, std::nullopt);
  EXPECT_EQ(history->turns[1].approvals[0].state, "weird");
  EXPECT_EQ(history->turns[1].context->nodes[0].name, "n");
  EXPECT_EQ(history->turns[1].failure, "boom");
  // The array form: the outer array stands for the history object and its first element for
  // "turns", so this is a history with no turns.
  EXPECT_EQ(read_agent_turns(R"([[]])").value(), AgentThreadHistory{});
}

TEST(ReadAgentTurns, Refusals) {
  // In order: a missing "turns", a repeated one, one of the wrong type, a turn without "lines",
  // text after the value, and 129 nested arrays where 127 are allowed.
  const std::string refused[] = {
      "{}",
      R"({"turns":[],"turns":[]})",
      R"({"turns":{}})",
      R"({"turns":[{"id":"1","prompt":"p","outcome":"done"}]})",
      R"({"turns":[]} [])",
      std::string(129, '[') + std::string(129, ']'),
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_FALSE(read_agent_turns(text));
  }
}

}  // namespace
}  // namespace florn::protocol
