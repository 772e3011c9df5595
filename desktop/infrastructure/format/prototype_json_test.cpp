#include "infrastructure/format/prototype_json.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace {

using namespace domain;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

Interaction make(Trigger::Kind trigger, Action::Kind action, Transition transition = {}) {
  return Interaction{Trigger{std::move(trigger)}, Action{std::move(action)}, transition};
}

TEST(PrototypeJson, InteractionsWriteTheirShortestFormAndReadBack) {
  const NodeId node = NodeId::fresh();
  const SceneId scene = SceneId::fresh();
  struct Case {
    Interaction interaction;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {make(Trigger::Click{}, Action::Navigate{InteractionTarget{InteractionTarget::Artboard{node}}}),
       fmt::format(R"({{"action":{{"to":{{"node":"{}","type":"artboard"}},"type":"navigate"}},)"
                   R"("trigger":{{"type":"click"}}}})",
                   node)},
      {make(Trigger::Hover{PointerPhase::End}, Action::Navigate{InteractionTarget{InteractionTarget::Scene{scene}}},
            Transition{300, Easing::Linear, TransitionKind::Dissolve, TransitionDirection::Left}),
       fmt::format(R"({{"action":{{"to":{{"scene":"{}","type":"scene"}},"type":"navigate"}},)"
                   R"("transition":{{"durationMs":300,"easing":"linear"}},"trigger":{{"phase":"end","type":"hover"}}}})",
                   scene)},
      {make(Trigger::Press{PointerPhase::Begin}, Action::CloseOverlay{},
            Transition{0, Easing::EaseOut, TransitionKind::SlideIn, TransitionDirection::Right}),
       R"({"action":{"type":"closeOverlay"},"transition":{"direction":"right","durationMs":0,"easing":"easeOut",)"
       R"("kind":"slideIn"},"trigger":{"type":"press"}})"},
      {make(Trigger::AfterDelay{4294967295U}, Action::ScrollTo{node}),
       fmt::format(R"({{"action":{{"to":"{}","type":"scrollTo"}},"trigger":{{"ms":4294967295,"type":"afterDelay"}}}})",
                   node)},
      {make(Trigger::Click{}, Action::OpenOverlay{node}),
       fmt::format(R"({{"action":{{"overlay":"{}","type":"openOverlay"}},"trigger":{{"type":"click"}}}})", node)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(compact(interaction_to_json_value(c.interaction)), c.expected);
    auto read = read_from(c.expected, interaction_reader(), Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.interaction);
  }
  EXPECT_EQ(outcome(R"({"trigger": {"type": "click"}, "action": {"type": 0}})", interaction_reader(), Context::Tree),
            "invalid type: integer `0`, expected variant identifier");
  EXPECT_EQ(outcome(R"({"trigger": {"type": "after delay"}})", interaction_reader(), Context::Tree),
            "unknown variant `after delay`, expected one of `click`, `hover`, `press`, `afterDelay`");
  EXPECT_EQ(outcome(R"({"trigger": {"type": "afterDelay"}, "action": {"type": "closeOverlay"}})",
                    interaction_reader(), Context::Tree),
            "missing field `ms`");
  EXPECT_EQ(outcome(R"({"action": {"type": "closeOverlay"}})", interaction_reader(), Context::Tree),
            "missing field `trigger`");
}

TEST(PrototypeJson, ScrollPositionsWriteOnlyWhenTheyDifferAndCheckTheStickyOffset) {
  std::vector<json::Value::Member> object;
  scroll_position_member_to_json(object, ScrollPosition{});
  EXPECT_TRUE(object.empty());
  const ScrollPosition sticky{ScrollPosition::Sticky{StickyEdge::Top, 0.0F, StickyUntil::ParentEnds}};
  scroll_position_member_to_json(object, sticky);
  ASSERT_EQ(object.size(), 1U);
  EXPECT_EQ(compact(object[0].value), R"({"edge":"top","offset":0.0,"type":"sticky","until":"parentEnds"})");
  auto read = read_from(compact(object[0].value), &read_scroll_position, Context::Tree);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, sticky);

  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"type": "scrollWithParent"})", "ok"},
      {R"({"type": "sticky", "edge": "left", "offset": 10000, "until": "frameEnds"})", "ok"},
      {R"({"type": "sticky", "edge": "left", "offset": 10000.5, "until": "frameEnds"})",
       "scroll_position.offset must be finite and in 0..=10000"},
      {R"({"type": "sticky", "edge": "left", "offset": -1, "until": "frameEnds"})",
       "scroll_position.offset must be finite and in 0..=10000"},
      {R"({"type": "sticky", "edge": "left", "offset": 1e39, "until": "frameEnds"})",
       "scroll_position.offset must be finite and in 0..=10000"},
      {R"({"type": "sticky", "edge": "left", "offsetY": 1})",
       "unknown field `offsetY`, expected one of `edge`, `offset`, `until`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_scroll_position, Context::Tree), c.expected);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
