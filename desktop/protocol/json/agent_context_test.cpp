/*
 * Checks the JSON form of a resolved agent context in both directions. The first test pins the
 * exact text written and reads it back; the second feeds the reader object and array forms and
 * then bodies it must refuse. Refusals are compared as whole messages with their column, so
 * editing a body by even one character can shift the expected number.
 */
#include "protocol/json/agent_context.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "protocol/testing/json_refusal.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::NodeId;

// The two ids differ in their last digit, so a frame and handle read in each other's place would
// fail the comparison.
const NodeId kA = NodeId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-00000000000a"));
const NodeId kB = NodeId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-00000000000b"));


TEST(ResolvedAgentContext, WritesInRecordOrderAndReadsBack) {
  EXPECT_EQ(agent_context_to_json({}), R"({"sceneExists":false,"sceneOpen":false,"nodes":[],"notes":[]})");

  // One node has no name and one has, which covers both the omitted and the written key; the
  // quotes in the note's text cover escaping.
  const ResolvedAgentContext context{
      .scene_exists = true,
      .scene_open = false,
      .nodes = {{kA, std::nullopt, true}, {kB, "Card", false}},
      .notes = {{kA, kB, ContextNoteKind::Prompt, "make it \"pop\""}},
  };
  const std::string text = agent_context_to_json(context);
  EXPECT_EQ(text, fmt::format(R"({{"sceneExists":true,"sceneOpen":false,"nodes":[{{"handle":"{0}","vanished":true}},)"
                              R"({{"handle":"{1}","name":"Card","vanished":false}}],"notes":[{{"frame":"{0}",)"
                              R"("handle":"{1}","kind":"prompt","text":"make it \"pop\""}}]}})",
                              kA.to_string(), kB.to_string()));
  EXPECT_EQ(agent_context_from_json(text), context);
}

TEST(ResolvedAgentContext, ReadsEitherFormAndRefusesMissingMembers) {
  const std::string a = kA.to_string();
  const ResolvedAgentContext unnamed{.scene_exists = true, .scene_open = true, .nodes = {{kA, std::nullopt, false}}};
  // The first body lists its members out of record order, gives a null name and carries an unknown
  // nested member to skip. The second is the same context by position.
  for (const std::string& text : {
           fmt::format(R"({{"nodes":[{{"handle":"{}","name":null,"vanished":false}}],"notes":[],)"
                       R"("sceneOpen":true,"sceneExists":true,"extra":{{"deep":[1]}}}})",
                       a),
           fmt::format(R"([true,true,[["{}",null,false]],[]])", a),
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(agent_context_from_json(text), unnamed);
  }
  const ResolvedAgentContext with_note{.notes = {{kA, kB, ContextNoteKind::Context, "t"}}};
  // A kind may also come as an object whose one key is the word, with null as its value:
  // {"context":null} reads like "context".
  EXPECT_EQ(agent_context_from_json(fmt::format(R"([false,false,[],[["{}","{}",{{"context":null}},"t"]]])", a,
                                                kB.to_string())),
            with_note);

  // Column 50 is the closing brace, where the reader knows that notes never came.
  EXPECT_EQ(refusal(agent_context_from_json(R"({"sceneExists":false,"sceneOpen":false,"nodes":[]})")),
            "missing field `notes` at line 1 column 50");
  // The id with its quotes fills columns 14 to 51, so false ends at column 57.
  EXPECT_EQ(refusal(agent_context_from_json(fmt::format(R"([true,true,[["{}",false]],[]])", a))),
            "invalid type: boolean `false`, expected a string at line 1 column 57");
  EXPECT_EQ(refusal(agent_context_from_json(R"([true,true,[]])")),
            "invalid length 3, expected struct ResolvedAgentContext with 4 elements at line 1 column 14");
  EXPECT_EQ(refusal(agent_context_from_json(
                fmt::format(R"([false,false,[],[["{}","{}","reply","t"]]])", a, kB.to_string()))),
            "unknown variant `reply`, expected one of `comment`, `prompt`, `context` at line 1 column 103");
}

}  // namespace
}  // namespace florn::protocol
