// Transitions, triggers, actions, activations, modifiers and key actions.

#include "mcp/interaction/interaction_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

TEST(InteractionArguments, Transitions) {
  // Each row pairs an input with "ok" or the exact refusal. 300.0 and 1e3 are refused although
  // they are whole, because they are written as floating point. For a short array, the length
  // reported is the position of the first absent element without a default: [] gives 2, the place
  // of `durationMs`, just as ["push", "up"] does. {"kind": "push"} lacks two required fields, and
  // the earlier one in the spec is named.
  expect_outcomes<AddInteractionTransition>({
      {R"({"kind": null, "durationMs": 300, "easing": "linear"})", "invalid type: null, expected string or map"},
      {R"({"direction": null, "durationMs": 300, "easing": "linear"})", "invalid type: null, expected string or map"},
      {R"({"kind": "push", "direction": "up", "durationMs": 300})", "missing field `easing`"},
      {R"({"kind": "push"})", "missing field `durationMs`"},
      {R"({"durationMs": 300, "easing": "ease-in"})",
       "unknown variant `ease-in`, expected one of `linear`, `ease in`, `ease out`, `ease in out`"},
      {R"({"durationMs": 300.0, "easing": "linear"})", "invalid type: floating point `300.0`, expected i64"},
      {R"({"durationMs": 1e3, "easing": "linear"})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"durationMs": -5, "easing": "linear"})", "ok"},
      {R"(["push", "up"])", "invalid length 2, expected struct AddInteractionTransition with 4 elements"},
      {R"(["push", "up", 250])", "invalid length 3, expected struct AddInteractionTransition with 4 elements"},
      {"[]", "invalid length 2, expected struct AddInteractionTransition with 4 elements"},
      {R"(["push", "up", 250, "ease out", 1])", "invalid length 5, expected fewer elements in array"},
      {R"("push")", "invalid type: string \"push\", expected struct AddInteractionTransition"},
      {R"({"speed": 1})", "unknown field `speed`, expected one of `kind`, `direction`, `durationMs`, `easing`"},
  });
  // Leaving out both defaulted keys must give Dissolve and Left, which the "ok" rows above cannot
  // show, since they check no values.
  const auto defaults = params::decode_argument(json_of(R"({"durationMs": 300, "easing": "linear"})"),
                                                AddInteractionTransition::spec().reader());
  ASSERT_TRUE(defaults);
  EXPECT_EQ(*defaults, (AddInteractionTransition{AddInteractionTransitionKind::Dissolve,
                                                 AddInteractionTransitionDirection::Left, 300,
                                                 AddInteractionTransitionEasing::Linear}));
  // The same transition is read by position and by key, with the keys in reverse order, to show
  // that only the array form depends on order.
  const auto array = params::decode_argument(json_of(R"(["push", "up", 250, "ease out"])"),
                                             AddInteractionTransition::spec().reader());
  const auto object = params::decode_argument(
      json_of(R"({"easing": "ease out", "durationMs": 250, "direction": "up", "kind": "push"})"),
      AddInteractionTransition::spec().reader());
  ASSERT_TRUE(array && object);
  EXPECT_EQ(*array, *object);
}

TEST(InteractionArguments, TriggersActionsAndActivations) {
  constexpr const char* kTrigger = "data did not match any variant of untagged enum AddInteractionTrigger";
  // The expected text is the index of the alternative that matched, or the union's single refusal.
  // A null phase counts as absent, so it still gives V1, and the array ["press", "end"] is matched
  // by its tag in first place.
  expect_outcomes<AddInteractionTrigger>({
      {R"({"type": "hover"})", "V1"},
      {R"({"type": "hover", "phase": null})", "V1"},
      {R"(["press", "end"])", "V2"},
      {R"({"type": "click", "phase": "begin"})", kTrigger},
      {R"({"type": "afterDelay"})", kTrigger},
      {R"({"type": "afterDelay", "ms": 1.5})", kTrigger},
      {R"({"type": "afterDelay", "ms": "5"})", kTrigger},
      {R"({"type": "afterDelay", "ms": -1})", "V3"},
      {R"({"type": 0})", kTrigger},
  });
  constexpr const char* kAction = "data did not match any variant of untagged enum AddInteractionAction";
  // "to" changes shape with the tag: a bare "N" suits scrollTo but not navigate. A scene
  // destination without its "scene" field makes the whole action fail, and the refusal names the
  // action union.
  expect_outcomes<AddInteractionAction>({
      {R"({"type": "navigate", "to": {"type": "back"}})", "V0"},
      {R"({"type": "navigate", "to": "N"})", kAction},
      {R"({"type": "scrollTo", "to": "N"})", "V3"},
      {R"({"type": "navigate", "to": {"type": "scene"}})", kAction},
      {R"({"type": "navigate", "to": ["scene", "S"]})", "V0"},
      {R"({"type": "closeOverlay", "overlay": "N"})", kAction},
      {R"({"type": "openOverlay", "overlay": "N"})", "V1"},
  });
  // V1 is the scene record borrowed from the session parameters; the "node" tag belongs to the
  // activations and is no destination.
  expect_outcomes<AddInteractionActionV0To>({
      {R"({"type": "artboard", "node": "N"})", "V0"},
      {R"({"type": "scene", "scene": "S"})", "V1"},
      {R"({"type": "back"})", "V2"},
      {R"({"type": "node", "node": "N"})", "data did not match any variant of untagged enum AddInteractionActionV0To"},
  });
  expect_outcomes<TriggerPrototypeActivation>({
      {R"({"type": "point", "x": 10, "y": 20.5})", "V1"},
      {R"({"type": "point", "x": 10})", "data did not match any variant of untagged enum TriggerPrototypeActivation"},
      {R"({"type": "node", "node": "N"})", "V0"},
  });
  // The rows above check only which alternative matched, so the values are read back here: the
  // integer 10 must arrive as the double 10.0.
  const auto point = params::decode_argument(json_of(R"({"type": "point", "x": 10, "y": 20.5})"),
                                             TriggerPrototypeActivation::read_json);
  ASSERT_TRUE(point);
  EXPECT_EQ(std::get<TriggerPrototypeActivationV1>(*point).x, 10.0);
  EXPECT_EQ(std::get<TriggerPrototypeActivationV1>(*point).y, 20.5);
}

TEST(InteractionArguments, NamesAndModifiers) {
  // Gives "ok" or the refusal's text, so that a bare name set can be checked with one comparison
  // per word.
  const auto trigger = [](const char* text) {
    auto read = params::decode_argument(json_of(text), prototype_trigger_names());
    return read ? std::string("ok") : read.error().message();
  };
  EXPECT_EQ(trigger(R"("after delay")"), "ok");
  EXPECT_EQ(trigger(R"("afterDelay")"),
            "unknown variant `afterDelay`, expected one of `click`, `hover`, `press`, `after delay`");
  // Wrapping the name set as optional must not change the refusal of an unknown word: it still
  // lists the three key actions.
  const auto action = params::decode_argument(json_of(R"("hold")"), json::optional(key_action_names()));
  ASSERT_FALSE(action);
  EXPECT_EQ(action.error().message(), "unknown variant `hold`, expected one of `tap`, `press`, `release`");
  // Read as an optional record, so null is accepted for the whole argument as well as for a single
  // flag. Arrays may stop early but not run past four elements, flags must be real booleans, and
  // an unknown key such as "meta" is refused rather than ignored.
  expect_outcomes<std::optional<MoveCursorModifiers>>({
      {"null", "ok"},
      {"{}", "ok"},
      {"[]", "ok"},
      {"[true, null, false]", "ok"},
      {"[true, null, false, true, true]", "invalid length 5, expected fewer elements in array"},
      {R"({"shift": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"meta": true})", "unknown field `meta`, expected one of `command`, `shift`, `alt`, `control`"},
      {R"("shift")", "invalid type: string \"shift\", expected struct MoveCursorModifiers"},
  });
}

}  // namespace
}  // namespace florn::mcp::interaction
