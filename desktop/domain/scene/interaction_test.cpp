/*
 * Checks the plain interaction records: the printed form of a target, the kind reported for each
 * trigger and action, the default transition, and equality. The first two run over tables with a
 * row for each alternative, so a variant and its enum that fall out of step show up here.
 */
#include "domain/scene/interaction.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

// Fixed ids, not fresh ones, so the expected strings below can be written out in full.
const NodeId node = NodeId::from_str("0190a3c4-0000-7000-8000-00000000000a").value();
const SceneId scene = SceneId::from_str("0190a3c4-0000-7000-8000-00000000000b").value();

TEST(InteractionTarget, DebugFormNamesTheVariantAndItsIdInDebugForm) {
  struct Case {
    InteractionTarget target;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{InteractionTarget::Artboard{node}},
       "Artboard { node: NodeId(0190a3c4-0000-7000-8000-00000000000a) }"},
      {{InteractionTarget::Scene{scene}},
       "Scene { scene: SceneId(0190a3c4-0000-7000-8000-00000000000b) }"},
      {{InteractionTarget::Back{}}, "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.target.debug(), c.expected);
  }
}

TEST(Interaction, TriggerAndActionKindsFollowTheirVariants) {
  // The kind comes from the variant's index alone, so the phase or delay inside makes no
  // difference.
  const std::vector<std::pair<Trigger, TriggerKind>> triggers = {
      {{Trigger::Click{}}, TriggerKind::Click},
      {{Trigger::Hover{PointerPhase::End}}, TriggerKind::Hover},
      {{Trigger::Press{PointerPhase::Begin}}, TriggerKind::Press},
      {{Trigger::AfterDelay{600000}}, TriggerKind::AfterDelay},
  };
  for (const auto& [trigger, kind] : triggers) {
    // Prints the enumerator's number on a failure, for example 1 for `Hover`.
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(trigger.trigger_kind(), kind);
  }
  const std::vector<std::pair<Action, ActionKind>> actions = {
      {{Action::Navigate{{InteractionTarget::Back{}}}}, ActionKind::Navigate},
      {{Action::OpenOverlay{node}}, ActionKind::OpenOverlay},
      {{Action::CloseOverlay{}}, ActionKind::CloseOverlay},
      {{Action::ScrollTo{node}}, ActionKind::ScrollTo},
  };
  for (const auto& [action, kind] : actions) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(action.action_kind(), kind);
  }
}

TEST(Interaction, DefaultTransitionIsZeroMsLinearDissolveFromTheLeft) {
  const Transition transition;
  EXPECT_EQ(transition.duration_ms, 0U);
  EXPECT_EQ(transition.easing, Easing::Linear);
  EXPECT_EQ(transition.kind, TransitionKind::Dissolve);
  EXPECT_EQ(transition.direction, TransitionDirection::Left);
}

TEST(Interaction, EqualityComparesEveryField) {
  const Interaction a{{Trigger::Hover{PointerPhase::Begin}},
                      {Action::Navigate{{InteractionTarget::Artboard{node}}}},
                      {}};
  // `b` is reset to `a` before each further change, so each inequality rests on a single
  // difference.
  Interaction b = a;
  EXPECT_EQ(a, b);
  // The same alternative with another phase: equality has to look inside the variant, not just at
  // its index.
  b.trigger = {Trigger::Hover{PointerPhase::End}};
  EXPECT_NE(a, b);
  b = a;
  // The action is still a `Navigate`; the difference lies one level deeper, in the target.
  b.action = {Action::Navigate{{InteractionTarget::Scene{scene}}}};
  EXPECT_NE(a, b);
  b = a;
  b.transition.direction = TransitionDirection::Down;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace florn::domain
