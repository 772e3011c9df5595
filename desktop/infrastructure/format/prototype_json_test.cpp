/*
 * Drives the interaction, scroll position and scroll start readers, and the writers for the first
 * two, through tables that pair a JSON text with one exact outcome. Written values are compared as
 * compact text; for reading, `outcome` reduces a read to "ok" or its error message, while
 * `read_from` keeps the value so that it can be compared. The context passed along matters: under
 * `Context::Tree` a variant tag directly in the value must be a name, under `Context::Buffered` it
 * may also be an index. The messages are matched to the letter, so a reworded reader error fails
 * here.
 */
#include "infrastructure/format/prototype_json.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/frame_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using namespace domain;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// Wraps the bare variant alternatives in `Trigger` and `Action`. Leaving out the transition gives
// `Transition{}`, which the writer omits, so cases built that way expect no "transition" member.
Interaction make(Trigger::Kind trigger, Action::Kind action, Transition transition = {}) {
  return Interaction{Trigger{std::move(trigger)}, Action{std::move(action)}, transition};
}

// Covers writing and reading with one table: `expected` is both the text the writer must produce
// and the input the reader must turn back into the same interaction.
TEST(PrototypeJson, InteractionsWriteTheirShortestFormAndReadBack) {
  // The ids are new on each run, so the expected texts are formatted around them. In those
  // `fmt::format` literals `{{` and `}}` stand for single braces; the closeOverlay case contains
  // no id and is a plain literal.
  const NodeId node = NodeId::fresh();
  const SceneId scene = SceneId::fresh();
  struct Case {
    Interaction interaction;
    std::string expected;
  };
  // Members appear in name order: action, transition, trigger. Inside a transition, members equal
  // to the default are left out one by one: 300 ms linear with dissolve and left writes just
  // "durationMs" and "easing", while a 0 ms duration is written because it is not the default. A
  // pointer phase of begin is dropped and end is kept. The delay 4294967295 is the largest u32, so
  // it shows that the number passes through without narrowing or a change of sign.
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
    // Reads the literal and not the writer's output, so a writer mistake cannot hide a reader
    // mistake.
    auto read = read_from(c.expected, interaction_reader(), Context::Tree);
    // Has to be an ASSERT, as the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.interaction);
  }
  // An index is refused as the action's own tag here, although one level deeper, in a navigate
  // target, an index is accepted.
  EXPECT_EQ(outcome(R"({"trigger": {"type": "click"}, "action": {"type": 0}})", interaction_reader(), Context::Tree),
            "invalid type: integer `0`, expected variant identifier");
  // The action is absent as well, yet the bad trigger is what gets reported: present members are
  // read before absent ones are looked for.
  EXPECT_EQ(outcome(R"({"trigger": {"type": "after delay"}})", interaction_reader(), Context::Tree),
            "unknown variant `after delay`, expected one of `click`, `hover`, `press`, `afterDelay`");
  // Unlike the hover and press phase, the delay has no default, so leaving out "ms" is an error.
  EXPECT_EQ(outcome(R"({"trigger": {"type": "afterDelay"}, "action": {"type": "closeOverlay"}})",
                    interaction_reader(), Context::Tree),
            "missing field `ms`");
  EXPECT_EQ(outcome(R"({"action": {"type": "closeOverlay"}})", interaction_reader(), Context::Tree),
            "missing field `trigger`");
}

// Covers the member writer, which adds nothing for the default position, and the range check on
// the sticky offset.
TEST(PrototypeJson, ScrollPositionsWriteOnlyWhenTheyDifferAndCheckTheStickyOffset) {
  json::Value::Object object;
  scroll_position_member_to_json(object, ScrollPosition{});
  EXPECT_TRUE(object.empty());
  // The offset is zero on purpose: within a sticky position nothing is left out, so 0.0 still
  // appears in the text.
  const ScrollPosition sticky{ScrollPosition::Sticky{StickyEdge::Top, 0.0F, StickyUntil::ParentEnds}};
  scroll_position_member_to_json(object, sticky);
  ASSERT_EQ(object.size(), 1U);
  EXPECT_EQ(compact(object[0].value), R"({"edge":"top","offset":0.0,"type":"sticky","until":"parentEnds"})");
  // The scroll position reader is a plain function and is passed by address, where the interaction
  // reader is a record object; the helpers take either.
  auto read = read_from(compact(object[0].value), &read_scroll_position, Context::Tree);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, sticky);

  struct Case {
    std::string text;
    std::string expected;
  };
  // The upper bound is inclusive: 10000 passes and 10000.5 does not. 1e39 is beyond the largest
  // f32, about 3.4e38, and ends in the same range message instead of a type error. With "offsetY"
  // the unknown name is reported ahead of the absent "offset" and "until".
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

// Two orders decide which error wins. Present members are read in name order, so a bad action is
// reported before a bad trigger; absent members are then reported in declaration order, so a text
// holding just a transition misses `trigger` first.
TEST(PrototypeJson, InteractionReadersRefuseWithTheirExactTexts) {
  // A fixed id, because one expected message quotes the text back.
  const std::string node = "0190a000-0000-7000-8000-00000000000b";
  // Valid fragments for the two required members, so that a case can go wrong in one chosen place.
  const std::string click = R"("trigger": {"type": "click"})";
  const std::string close = R"("action": {"type": "closeOverlay"})";
  struct Case {
    std::string text;
    std::string expected;
  };
  // An empty transition object means all defaults, but null is refused. Delays must be JSON
  // integers: 1500.0 fails although it is whole, and 4294967296 is one past the u32 range. A click
  // ignores stray members such as "ms". Arrays give the members by position: an interaction
  // accepts two of its three elements, since the transition has a default, but not one or four. In
  // a tagged array the tag is not counted, so `["scrollTo"]` has length 0. An enum name may also
  // be a map with a single key, whose value must be null.
  const std::vector<Case> cases = {
      {"{" + click + ", " + close + R"(, "transition": {}})", "ok"},
      {"{" + click + ", " + close + R"(, "transition": null})", "invalid type: unit value, expected struct Transition"},
      {R"({"transition": {"kind": "push", "direction": "up", "durationMs": 300, "easing": "easeOut"}})",
       "missing field `trigger`"},
      {R"({"transition": {"kind": "push"}, )" + click + "}", "missing field `action`"},
      // Name order puts "action" before "trigger".
      {R"({"trigger": {"type": "tap"}, "action": {"type": "go"}})",
       "unknown variant `go`, expected one of `navigate`, `openOverlay`, `closeOverlay`, `scrollTo`"},
      {R"({"trigger": {"type": "hover", "phase": "middle"}, )" + close + "}",
       "unknown variant `middle`, expected `begin` or `end`"},
      {R"({"trigger": {"type": "hover", "phase": 1}, )" + close + "}",
       "invalid type: integer `1`, expected string or map"},
      {R"({"trigger": {"type": "afterDelay", "ms": 1500.0}, )" + close + "}",
       "invalid type: floating point `1500.0`, expected u32"},
      {R"({"trigger": {"type": "afterDelay", "ms": -1}, )" + close + "}",
       "invalid value: integer `-1`, expected u32"},
      {R"({"trigger": {"type": "afterDelay", "ms": 4294967296}, )" + close + "}",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"trigger": {"type": "click", "phase": "begin", "ms": 5}, )" + close + "}", "ok"},
      {"{" + click + R"(, "action": {"type": "navigate", "to": {"type": "back"}}})", "ok"},
      {"{" + click + R"(, "action": {"type": "navigate", "to": {"type": 2}}})", "ok"},
      {"{" + click + R"(, "action": {"type": "navigate", "to": {"type": 3}}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"{" + click + R"(, "action": {"type": "navigate", "to": ")" + node + R"("}})",
       R"(invalid type: string ")" + node + R"(", expected internally tagged enum InteractionTarget)"},
      {"{" + click + R"(, "action": {"type": "scrollTo", "to": {"type": "artboard", "node": ")" + node + R"("}}})",
       "invalid type: map, expected a formatted UUID string"},
      {"{" + click + R"(, "action": {"type": "Navigate"}})",
       "unknown variant `Navigate`, expected one of `navigate`, `openOverlay`, `closeOverlay`, `scrollTo`"},
      {"{" + click + R"(, "action": {"overlay": 5, "to": 7}})", "missing field `type`"},
      {"{" + click + R"(, "action": {"type": "openOverlay"}})", "missing field `overlay`"},
      {"{" + click + R"(, "action": {"type": "navigate", "to": {"type": "scene"}}})", "missing field `scene`"},
      {R"([{"type": "click"}, {"type": "closeOverlay"}])", "ok"},
      {R"([{"type": "click"}])", "invalid length 1, expected struct Interaction with 3 elements"},
      {R"([{"type": "click"}, {"type": "closeOverlay"}, {}, 4])", "invalid length 4, expected fewer elements in array"},
      {R"({"trigger": ["afterDelay", 200], "action": ["closeOverlay"], "transition": [250, "easeIn"]})", "ok"},
      {"{" + click + R"(, "action": ["scrollTo"]})",
       "invalid length 0, expected struct variant Action::ScrollTo with 1 element"},
      {"{" + click + ", " + close + R"(, "transition": {"kind": {"slideIn": 1}}})",
       "invalid type: integer `1`, expected unit"},
      {"{" + click + ", " + close + R"(, "transition": {"kind": {}}})",
       "invalid value: map, expected map with a single key"},
      {"{" + click + ", " + close + R"(, "transition": [1, "linear", "dissolve", "left", 5]})",
       "invalid length 5, expected fewer elements in array"},
      {R"("click")", R"(invalid type: string "click", expected struct Interaction)"},
  };
  // The trace names the JSON text, as many cases share the same expected message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, interaction_reader(), Context::Tree), c.expected);
  }
  // Neither null nor an object passes for an empty list.
  EXPECT_EQ(outcome("null", &read_interactions, Context::Tree), "invalid type: unit value, expected a sequence");
  EXPECT_EQ(outcome("{}", &read_interactions, Context::Tree), "invalid type: map, expected a sequence");
  // The table shows just that this shape is accepted; here the resulting value is checked. Two of
  // the four transition elements are given, 250 and "easeIn", and the kind and direction fall back
  // to dissolve and left.
  auto read = read_from(R"({"trigger": ["afterDelay", 200], "action": {"type": "closeOverlay"},)"
                        R"( "transition": [250, "easeIn"]})",
                        interaction_reader(), Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, make(Trigger::AfterDelay{200}, Action::CloseOverlay{},
                        Transition{250, Easing::EaseIn, TransitionKind::Dissolve, TransitionDirection::Left}));
}

// Applies the tagged union rules to two readers in different contexts: scroll positions from a
// tree, scroll starts from buffered content.
TEST(PrototypeJson, ScrollPositionAndStartReadersFollowTheUnionRules) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A fixed position ignores extra members, even an offset of 99999, while a sticky one refuses
  // unknown names. The range is checked on the f32 value: -0.0 is not below zero, and 10000.0004
  // rounds to 10000, because neighbouring floats there lie about 0.001 apart. The check comes
  // after the members are read, so the edge "middle" is reported and not the offset 15000 beside
  // it. The array form needs three elements after the tag; 2 and 4 are the lengths reported
  // otherwise.
  const std::vector<Case> positions = {
      {R"({"type": "fixed", "edge": "top", "offset": 99999})", "ok"},
      {R"(["sticky", "left", 24, "frameEnds"])", "ok"},
      {R"({"type": "sticky", "edge": "top", "offset": -0.0, "until": "parentEnds"})", "ok"},
      {R"({"type": "sticky", "edge": "top", "offset": 10000.0004, "until": "parentEnds"})", "ok"},
      {R"({"type": "sticky", "edge": "top", "offset": -0.5, "until": "parentEnds"})",
       "scroll_position.offset must be finite and in 0..=10000"},
      {R"({"type": "sticky", "edge": "top", "offset": "12", "until": "parentEnds"})",
       R"(invalid type: string "12", expected f32)"},
      {R"({"type": "sticky", "edge": "top", "until": "frameEnds"})", "missing field `offset`"},
      {R"({"type": "sticky"})", "missing field `edge`"},
      {R"({"type": "sticky", "edge": "top", "offset": 5, "until": "frameEnds", "note": "x"})",
       "unknown field `note`, expected one of `edge`, `offset`, `until`"},
      {R"({"type": "fixed", "note": "x"})", "ok"},
      {R"({"type": "sticky", "edge": "middle", "offset": 15000, "until": "frameEnds"})",
       "unknown variant `middle`, expected one of `top`, `bottom`, `left`, `right`"},
      {R"({"type": "sticky", "edge": 0, "offset": 5, "until": "frameEnds"})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type": "sticky", "edge": {"left": null}, "offset": 5, "until": "frameEnds"})", "ok"},
      {R"(["sticky", "left", 24])", "invalid length 2, expected struct variant RawScrollPosition::Sticky with 3 elements"},
      {R"(["sticky", "left", 24, "frameEnds", 1])", "invalid length 4, expected 3 elements in sequence"},
      {R"({"type": "Sticky"})", "unknown variant `Sticky`, expected one of `scrollWithParent`, `fixed`, `sticky`"},
      {R"({"type": 2})", "invalid type: integer `2`, expected variant identifier"},
      {R"("fixed")", R"(invalid type: string "fixed", expected internally tagged enum RawScrollPosition)"},
      {R"({})", "missing field `type`"},
      {R"([])", "missing field `type`"},
  };
  // Run as a tree, which is why the tag 2 is refused for its type and not looked up as an index.
  for (const Case& c : positions) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_scroll_position, Context::Tree), c.expected);
  }

  // A frame's scroll start comes from buffered content, where the tag may
  // be an index.
  const std::vector<Case> starts = {
      {R"({"type": "top", "node": "x"})", "ok"},
      {R"({"type": 1, "node": "0190a000-0000-7000-8000-00000000000b"})", "ok"},
      {R"({"type": "layer"})", "missing field `node`"},
      {R"({"type": 2})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"type": "bottom"})", "unknown variant `bottom`, expected `top` or `layer`"},
      {R"({"type": "layer", "node": 5})", "invalid type: integer `5`, expected a formatted UUID string"},
      {R"(["layer"])", "invalid length 0, expected struct variant ScrollStart::Layer with 1 element"},
      {R"(["layer", "0190a000-0000-7000-8000-00000000000b", 1])", "invalid length 2, expected 1 element in sequence"},
      {R"("top")", R"(invalid type: string "top", expected internally tagged enum ScrollStart)"},
  };
  // Buffered, so the tag 1 selects `layer` and 2 is out of range for two variants. A `top` start
  // ignores its "node", even when that is no id at all.
  for (const Case& c : starts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, scroll_start_reader(), Context::Buffered), c.expected);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
