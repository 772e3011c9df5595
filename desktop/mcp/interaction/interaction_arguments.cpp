/*
 * Describes how the interaction tools' JSON arguments become typed values. Name sets turn fixed
 * words into enum values, record specs tie JSON keys to struct members, and the union readers pick
 * the record whose tag and fields fit the input. Unions nest: an action's reader reaches the
 * navigate record, whose "to" is read by the destination union. Each table, spec and reader is a
 * function-local static, built once on first use and then shared by later calls.
 */
#include "mcp/interaction/interaction_arguments.hpp"

#include <string>

namespace florn::mcp::interaction {

// --- name sets

const json::Names<AddInteractionTransitionKind>& transition_kind_names() {
  using K = AddInteractionTransitionKind;
  static const json::Names<K> names{{"instant", K::Instant}, {"dissolve", K::Dissolve}, {"moveIn", K::MoveIn},
                                    {"push", K::Push},       {"slideIn", K::SlideIn},   {"smartAnimate", K::SmartAnimate}};
  return names;
}

const json::Names<AddInteractionTransitionDirection>& transition_direction_names() {
  using D = AddInteractionTransitionDirection;
  static const json::Names<D> names{{"left", D::Left}, {"right", D::Right}, {"up", D::Up}, {"down", D::Down}};
  return names;
}

const json::Names<AddInteractionTransitionEasing>& transition_easing_names() {
  using E = AddInteractionTransitionEasing;
  // The easings are spelled with spaces, so "ease-in" is refused. The refusal lists the names in
  // the order written here, and reordering them changes that message.
  static const json::Names<E> names{
      {"linear", E::Linear}, {"ease in", E::EaseIn}, {"ease out", E::EaseOut}, {"ease in out", E::EaseInOut}};
  return names;
}

const json::Names<AddInteractionTriggerPhase>& trigger_phase_names() {
  static const json::Names<AddInteractionTriggerPhase> names{
      {"begin", AddInteractionTriggerPhase::Begin}, {"end", AddInteractionTriggerPhase::End}};
  return names;
}

const json::Names<TriggerPrototypeTrigger>& prototype_trigger_names() {
  using T = TriggerPrototypeTrigger;
  // Here the delay trigger is "after delay", while the record in `AddInteractionTriggerV3` is
  // tagged "afterDelay"; neither spelling is accepted in place of the other.
  static const json::Names<T> names{
      {"click", T::Click}, {"hover", T::Hover}, {"press", T::Press}, {"after delay", T::AfterDelay}};
  return names;
}

const json::Names<TriggerPrototypePhase>& prototype_phase_names() {
  static const json::Names<TriggerPrototypePhase> names{
      {"begin", TriggerPrototypePhase::Begin}, {"end", TriggerPrototypePhase::End}};
  return names;
}

const json::Names<PressKeyAction>& key_action_names() {
  static const json::Names<PressKeyAction> names{
      {"tap", PressKeyAction::Tap}, {"press", PressKeyAction::Press}, {"release", PressKeyAction::Release}};
  return names;
}

// --- transition

const RecordSpec<AddInteractionTransition>& AddInteractionTransition::spec() {
  using T = AddInteractionTransition;
  // The field order is also the order of the array form: ["push", "up", 250, "ease out"] fills
  // kind, direction, duration and easing. A key left out for a defaulted field keeps the struct's
  // initial value, Dissolve or Left, but an explicit null is refused. The duration has no lower
  // bound here, so -5 is read as it stands.
  static const RecordSpec<T> spec{"AddInteractionTransition", "florn::mcp::interaction::AddInteractionTransition", {
      params::defaulted("kind", &T::kind, transition_kind_names()),
      params::defaulted("direction", &T::direction, transition_direction_names()),
      params::required("durationMs", &T::duration_ms),
      params::required("easing", &T::easing, transition_easing_names()),
  }, params::kArgumentRecord};
  return spec;
}

// --- triggers

const RecordSpec<AddInteractionTriggerV0>& AddInteractionTriggerV0::spec() {
  // The tag is the sole field, so a click that also carries a "phase" does not fit this record,
  // nor any other trigger.
  static const RecordSpec<AddInteractionTriggerV0> spec{
      "AddInteractionTriggerV0", "florn::mcp::interaction::AddInteractionTriggerV0", {
          params::required("type", &AddInteractionTriggerV0::type, params::tag("click")),
      }, params::kArgumentRecord};
  return spec;
}

// One body serves both phased triggers. With N = 1 the record is named AddInteractionTriggerV1 and
// tagged "hover"; with N = 2 it is AddInteractionTriggerV2 and "press". The struct's static
// assertion rules out other values, so the second branch of the tag choice can only mean 2.
template <int N>
const RecordSpec<PhasedTrigger<N>>& PhasedTrigger<N>::spec() {
  // Declared static and ahead of `spec`, the text is built before it and destroyed after it, so it
  // outlives the spec whether or not the spec keeps a view of it. Each N has its own copy.
  static const std::string name = "AddInteractionTriggerV" + std::to_string(N);
  static const RecordSpec<PhasedTrigger> spec{name, "florn::mcp::interaction::" + name, {
      params::required("type", &PhasedTrigger::type, params::tag(N == 1 ? "hover" : "press")),
      params::optional("phase", &PhasedTrigger::phase, trigger_phase_names()),
  }, params::kArgumentRecord};
  return spec;
}
// The body of `spec` is visible only in this source file, so other files link against these two
// instantiations; removing one leaves its `spec` undefined for them.
template struct PhasedTrigger<1>;
template struct PhasedTrigger<2>;

const RecordSpec<AddInteractionTriggerV3>& AddInteractionTriggerV3::spec() {
  // "ms" is required and must be a whole number: 1.5 and "5" are refused, while -1 is read, since
  // no range is set.
  static const RecordSpec<AddInteractionTriggerV3> spec{
      "AddInteractionTriggerV3", "florn::mcp::interaction::AddInteractionTriggerV3", {
          params::required("type", &AddInteractionTriggerV3::type, params::tag("afterDelay")),
          params::required("ms", &AddInteractionTriggerV3::ms),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<AddInteractionTrigger> AddInteractionTrigger::read_json(json::Source& in) {
  // The name passed here ends up in the refusal "data did not match any variant of untagged enum
  // AddInteractionTrigger". That one message replaces the individual records' reasons, so a
  // missing "ms" is not named.
  static const auto reader = params::untagged_union<AddInteractionTrigger>("AddInteractionTrigger");
  return reader(in);
}

// --- actions

const RecordSpec<AddInteractionActionV0ToV0>& AddInteractionActionV0ToV0::spec() {
  static const RecordSpec<AddInteractionActionV0ToV0> spec{
      "AddInteractionActionV0ToV0", "florn::mcp::interaction::AddInteractionActionV0ToV0", {
          params::required("type", &AddInteractionActionV0ToV0::type, params::tag("artboard")),
          params::required("node", &AddInteractionActionV0ToV0::node),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AddInteractionActionV0ToV2>& AddInteractionActionV0ToV2::spec() {
  static const RecordSpec<AddInteractionActionV0ToV2> spec{
      "AddInteractionActionV0ToV2", "florn::mcp::interaction::AddInteractionActionV0ToV2", {
          params::required("type", &AddInteractionActionV0ToV2::type, params::tag("back")),
      }, params::kArgumentRecord};
  return spec;
}

// The scene destination has no record here: the variant's middle alternative is
// `session_params::ExportPngTargetV0`, which is why the numbering of the local records goes from
// V0 to V2.
json::Read<AddInteractionActionV0To> AddInteractionActionV0To::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<AddInteractionActionV0To>("AddInteractionActionV0To");
  return reader(in);
}

const RecordSpec<AddInteractionActionV0>& AddInteractionActionV0::spec() {
  // "to" is a nested union here, so it takes {"type": "back"} or ["scene", "S"] but not a bare
  // handle such as "N".
  static const RecordSpec<AddInteractionActionV0> spec{
      "AddInteractionActionV0", "florn::mcp::interaction::AddInteractionActionV0", {
          params::required("type", &AddInteractionActionV0::type, params::tag("navigate")),
          params::required("to", &AddInteractionActionV0::to),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AddInteractionActionV1>& AddInteractionActionV1::spec() {
  static const RecordSpec<AddInteractionActionV1> spec{
      "AddInteractionActionV1", "florn::mcp::interaction::AddInteractionActionV1", {
          params::required("type", &AddInteractionActionV1::type, params::tag("openOverlay")),
          params::required("overlay", &AddInteractionActionV1::overlay),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AddInteractionActionV2>& AddInteractionActionV2::spec() {
  // Closing names no overlay; an "overlay" key makes the input fit no action at all.
  static const RecordSpec<AddInteractionActionV2> spec{
      "AddInteractionActionV2", "florn::mcp::interaction::AddInteractionActionV2", {
          params::required("type", &AddInteractionActionV2::type, params::tag("closeOverlay")),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<AddInteractionActionV3>& AddInteractionActionV3::spec() {
  // Unlike in the navigate record, "to" is a plain handle, so the same key has a different shape
  // depending on the tag.
  static const RecordSpec<AddInteractionActionV3> spec{
      "AddInteractionActionV3", "florn::mcp::interaction::AddInteractionActionV3", {
          params::required("type", &AddInteractionActionV3::type, params::tag("scrollTo")),
          params::required("to", &AddInteractionActionV3::to),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<AddInteractionAction> AddInteractionAction::read_json(json::Source& in) {
  // A navigate action with a bad destination fails as a whole, and the message then names this
  // outer union, not the destination's.
  static const auto reader = params::untagged_union<AddInteractionAction>("AddInteractionAction");
  return reader(in);
}

// --- activation and modifiers

const RecordSpec<TriggerPrototypeActivationV0>& TriggerPrototypeActivationV0::spec() {
  static const RecordSpec<TriggerPrototypeActivationV0> spec{
      "TriggerPrototypeActivationV0", "florn::mcp::interaction::TriggerPrototypeActivationV0", {
          params::required("type", &TriggerPrototypeActivationV0::type, params::tag("node")),
          params::required("node", &TriggerPrototypeActivationV0::node),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<TriggerPrototypeActivationV1>& TriggerPrototypeActivationV1::spec() {
  // Both coordinates are required doubles declared with the range 0 to 1000000, so 10 and 20.5 are
  // both read. A point without "y" matches neither activation.
  static const RecordSpec<TriggerPrototypeActivationV1> spec{
      "TriggerPrototypeActivationV1", "florn::mcp::interaction::TriggerPrototypeActivationV1", {
          params::required("type", &TriggerPrototypeActivationV1::type, params::tag("point")),
          params::required("x", &TriggerPrototypeActivationV1::x).range(0, 1000000),
          params::required("y", &TriggerPrototypeActivationV1::y).range(0, 1000000),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<TriggerPrototypeActivation> TriggerPrototypeActivation::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<TriggerPrototypeActivation>("TriggerPrototypeActivation");
  return reader(in);
}

const RecordSpec<MoveCursorModifiers>& MoveCursorModifiers::spec() {
  // The order gives the array positions: [true, null, false] sets command to true and alt to
  // false, and leaves shift and control absent. With all four optional, {} and [] are valid too,
  // but a fifth element is refused.
  static const RecordSpec<MoveCursorModifiers> spec{
      "MoveCursorModifiers", "florn::mcp::interaction::MoveCursorModifiers", {
          params::optional("command", &MoveCursorModifiers::command),
          params::optional("shift", &MoveCursorModifiers::shift),
          params::optional("alt", &MoveCursorModifiers::alt),
          params::optional("control", &MoveCursorModifiers::control),
      }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::interaction
