/*
 * Runs the back end readers and the model selection writer on literal bodies. Accepted bodies are
 * compared as whole records or member by member, and refused ones mostly by their full message,
 * which includes line and column. Object and array forms are mixed on purpose within one body,
 * because each nested record may choose its own form.
 */
#include "protocol/json/backend_records.hpp"

#include <gtest/gtest.h>

#include "protocol/testing/json_refusal.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {


TEST(AgentRegistry, EveryMemberTakesItsDefault) {
  EXPECT_EQ(read_agent_registry("{}"), AgentRegistry{});
  EXPECT_EQ(read_agent_registry(" [] \n"), AgentRegistry{});
  // A two-element array fills the first two members, and the remaining ones must equal their
  // defaults.
  const AgentRegistry two{.providers = {{"openai", true}}, .active_provider_id = "openai"};
  EXPECT_EQ(read_agent_registry(R"([[["openai",true]],"openai"])"), two);

  // The skill has five elements, so "x" stands where the boolean readable belongs. Column 62 is
  // its closing quote on the body's fourth line, and the six spaces of indentation inside the raw
  // string count towards it: reindenting these lines changes the expected message.
  auto full = read_agent_registry(R"({"version":{"major":[2]},"providers":[{"id":"openai","available":false}],
      "activeProviderId":null,"effort":"xhigh",
      "models":[{"providerId":"openai","modelId":"m1","name":"M","descriptor":"d","available":true,"selected":true}],
      "history":{"turns":[]},"skills":[["s","Skill","does","x",true]]})");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message(), "invalid type: string \"x\", expected a boolean at line 4 column 62");

  // The same body without the extra element is accepted; version is unknown to the registry and is
  // skipped with all it contains.
  auto read = read_agent_registry(R"({"version":{"major":[2]},"providers":[{"id":"openai","available":false}],
      "activeProviderId":null,"effort":"xhigh",
      "models":[{"providerId":"openai","modelId":"m1","name":"M","descriptor":"d","available":true,"selected":true}],
      "history":{"turns":[]},"skills":[["s","Skill","does",true]]})");
  // Stops the test on a refusal, as the lines below dereference the result.
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->active_provider_id, std::nullopt);
  EXPECT_EQ(read->effort, "xhigh");
  EXPECT_EQ(read->models, (std::vector<AgentModel>{{"openai", "m1", "M", "d", true, true}}));
  EXPECT_EQ(read->skills, (std::vector<AgentSkill>{{"s", "Skill", "does", true}}));
}

// The column tells where each fault is noticed: a missing member at the closing brace of its own
// object (88 is the model's brace, not the body's), a duplicate at the end of the second key (24),
// a short array at its closing bracket (24).
TEST(AgentRegistry, RefusesBadMembers) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {R"({"models":[{"providerId":"p","modelId":"m","name":"n","descriptor":"d","available":true}]})",
       "missing field `selected` at line 1 column 88"},
      {R"({"effort":"low","effort":"high"})", "duplicate field `effort` at line 1 column 24"},
      {R"({"effort":null})", "invalid type: unit value, expected a string at line 1 column 14"},
      {R"({"providers":[["openai"]]})", "invalid length 1, expected struct AgentProvider with 2 elements at line 1 column 24"},
      {R"({"providers":[{"id":"openai"}]})", "missing field `available` at line 1 column 29"},
      {R"({} {})", "trailing characters at line 1 column 4"},
      {R"({"history":{}})", "missing field `turns` at line 1 column 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(refusal(read_agent_registry(c.body)), c.message);
  }
}

// Unlike the registry, these answers refuse {}, but an empty list of turns is a valid answer.
TEST(AgentSkillsAndHistory, NeedTheirOneMember) {
  EXPECT_EQ(read_agent_skills(R"({"skills":[{"id":"a","name":"A","description":"","readable":false}]})"),
            (std::vector<AgentSkill>{{"a", "A", "", false}}));
  EXPECT_EQ(refusal(read_agent_skills("{}")), "missing field `skills` at line 1 column 2");
  EXPECT_EQ(refusal(read_agent_skills("[]")), "invalid length 0, expected struct AgentSkills with 1 element at line 1 column 2");
  EXPECT_EQ(refusal(read_thread_history("{}")), "missing field `turns` at line 1 column 2");
  EXPECT_EQ(read_thread_history(R"({"turns":[]})"), std::vector<AgentHistoryTurn>{});
}

TEST(OnboardingState, ReadsProvidersAndThePlan) {
  // The first provider is an object without a reason, the second an array that gives one, and the
  // plan is an array as well.
  auto state = read_onboarding_state(R"({"providers":[{"index":3,"displayName":"OpenAI","connectable":true,)"
                                     R"("connected":false},[10000,"Local",false,true,"built in"]],)"
                                     R"("plan":["Free","terms apply"]})");
  ASSERT_TRUE(state) << state.error().message();
  EXPECT_EQ(state->providers,
            (std::vector<OnboardingProvider>{{3, "OpenAI", true, false, std::nullopt}, {10000, "Local", false, true, "built in"}}));
  EXPECT_EQ(state->plan, (OnboardingPlan{"Free", "terms apply"}));
  // The index is an unsigned integer, so a negative number is refused, and so is 1.0 although its
  // value is whole.
  for (const char* index : {"-1", "1.0"}) {
    SCOPED_TRACE(index);
    const std::string body = std::string(R"({"providers":[{"index":)") + index +
                             R"(,"displayName":"x","connectable":true,"connected":false}],"plan":["a","b"]})";
    EXPECT_FALSE(read_onboarding_state(body));
  }
  EXPECT_EQ(refusal(read_onboarding_state(R"({"providers":[]})")), "missing field `plan` at line 1 column 16");
}

TEST(ModelSelection, EscapesQuotesAndLineFeedsAndKeepsNonAscii) {
  EXPECT_EQ(write_model_selection("open\"ai\n", "modèle-ü"), "{\"providerId\":\"open\\\"ai\\n\",\"modelId\":\"modèle-ü\"}");
  EXPECT_EQ(write_model_selection("", "\x01"), R"({"providerId":"","modelId":"\u0001"})");
}

}  // namespace
}  // namespace florn::protocol
