/*
 * Writes and reads interactions, each made of a trigger, an action and a transition that may be
 * left out, and the scroll position. Visitor structs write a variant with its kind under `type`;
 * static tagged unions read it, and the result is wrapped in the domain type. Several defaults are
 * left out on writing and filled in on reading, so both sides must agree on them. Errors from the
 * unions are passed on unchanged.
 */
#include "infrastructure/format/prototype_json.hpp"

#include <cmath>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Action;
using domain::InteractionTarget;
using domain::ScrollPosition;
using domain::Transition;
using domain::Trigger;
using json::Value;

Value type_only(std::string_view type) { return Value::object({{"type", Value::string(std::string(type))}}); }

// "phase" only at the end of the hover or press.
Value phased(std::string_view type, domain::PointerPhase phase) {
  Value out = type_only(type);
  // Without `phase` the reader keeps the default held by `Trigger::Hover` or `Trigger::Press`.
  // That default must not be `End`, or leaving the member out would change the value.
  if (phase == domain::PointerPhase::End) out.set("phase", name_value(phase));
  return out;
}

// There is no catch-all overload, so a new trigger kind fails to compile until it has a form here.
// `read_trigger` needs the matching variant as well, and the compiler does not check that.
struct TriggerWriter {
  Value operator()(const Trigger::Click&) const { return type_only("click"); }
  Value operator()(const Trigger::Hover& hover) const { return phased("hover", hover.phase); }
  Value operator()(const Trigger::Press& press) const { return phased("press", press.phase); }
  Value operator()(const Trigger::AfterDelay& delay) const {
    return Value::object({{"type", Value::string("afterDelay")}, {"ms", Value::unsigned_integer(delay.ms)}});
  }
};

// The member that holds the identifier differs by kind, `node` for an artboard and `scene` for a
// scene, and `target_reader` parses the two with different id readers.
struct TargetWriter {
  Value operator()(const InteractionTarget::Artboard& artboard) const {
    return Value::object({{"type", Value::string("artboard")}, {"node", id_value(artboard.node)}});
  }
  Value operator()(const InteractionTarget::Scene& scene) const {
    return Value::object({{"type", Value::string("scene")}, {"scene", id_value(scene.scene)}});
  }
  Value operator()(const InteractionTarget::Back&) const { return type_only("back"); }
};

// `to` has two shapes: under `navigate` it is a tagged target object, under `scrollTo` a bare node
// id. Navigating to a scene therefore nests two tags, `navigate` outside and `scene` inside.
struct ActionWriter {
  Value operator()(const Action::Navigate& navigate) const {
    return Value::object(
        {{"type", Value::string("navigate")}, {"to", std::visit(TargetWriter{}, navigate.to.kind)}});
  }
  Value operator()(const Action::OpenOverlay& open) const {
    return Value::object({{"type", Value::string("openOverlay")}, {"overlay", id_value(open.overlay)}});
  }
  Value operator()(const Action::CloseOverlay&) const { return type_only("closeOverlay"); }
  Value operator()(const Action::ScrollTo& scroll) const {
    return Value::object({{"type", Value::string("scrollTo")}, {"to", id_value(scroll.to)}});
  }
};

// Duration and easing are written whatever their values; kind and direction are left out at
// Dissolve and Left. The reader fills absent members from a default transition, so those two must
// remain the defaults of `Transition`, or the text would read back with another kind or direction.
Value transition_to_json_value(const Transition& transition) {
  Value::Object members{{"durationMs", Value::unsigned_integer(transition.duration_ms)},
                                     {"easing", name_value(transition.easing)}};
  if (transition.kind != domain::TransitionKind::Dissolve) members.push_back({"kind", name_value(transition.kind)});
  if (transition.direction != domain::TransitionDirection::Left) {
    members.push_back({"direction", name_value(transition.direction)});
  }
  return Value::object(std::move(members));
}

// --- readers

const json::Union<InteractionTarget::Kind>& target_reader() {
  using Kind = InteractionTarget::Kind;
  // Accepts a numeric tag as well as a name, so variant order is part of the format: 0 is
  // artboard, 1 scene, 2 back. The trigger and action unions have index tags switched off.
  static const json::Union<Kind> reader{
      "InteractionTarget",
      {
          json::variant<Kind>("artboard", json::Record<InteractionTarget::Artboard>{
                                              "InteractionTarget::Artboard",
                                              {json::required("node", &InteractionTarget::Artboard::node,
                                                              &read_node_id)},
                                              kTaggedVariant}),
          json::variant<Kind>("scene", json::Record<InteractionTarget::Scene>{
                                           "InteractionTarget::Scene",
                                           {json::required("scene", &InteractionTarget::Scene::scene,
                                                           &read_scene_id)},
                                           kTaggedVariant}),
          json::unit_variant<Kind>("back", Kind{InteractionTarget::Back{}}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

json::Read<InteractionTarget> read_target(json::Source& in) {
  auto kind = target_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return InteractionTarget{std::move(*kind)};
}

json::Read<Trigger> read_trigger(json::Source& in) {
  using Kind = Trigger::Kind;
  // `phase` may be missing, to match `phased`, which leaves it out unless the phase is `End`; `ms`
  // has no default and must be given. A click has no members to read, so its variant holds a
  // ready-made value.
  static const json::Union<Kind> reader{
      "Trigger",
      {
          json::unit_variant<Kind>("click", Kind{Trigger::Click{}}),
          json::variant<Kind>("hover", json::Record<Trigger::Hover>{
                                           "Trigger::Hover",
                                           {json::defaulted("phase", &Trigger::Hover::phase,
                                                            names_of<domain::PointerPhase>())},
                                           kTaggedVariant}),
          json::variant<Kind>("press", json::Record<Trigger::Press>{
                                           "Trigger::Press",
                                           {json::defaulted("phase", &Trigger::Press::phase,
                                                            names_of<domain::PointerPhase>())},
                                           kTaggedVariant}),
          json::variant<Kind>("afterDelay",
                              json::Record<Trigger::AfterDelay>{
                                  "Trigger::AfterDelay", {json::required("ms", &Trigger::AfterDelay::ms)},
                                  kTaggedVariant}),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  auto kind = reader(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Trigger{std::move(*kind)};
}

json::Read<Action> read_action(json::Source& in) {
  using Kind = Action::Kind;
  // The tag decides how `to` is read: `navigate` hands it to the target union, `scrollTo` to the
  // node id reader.
  static const json::Union<Kind> reader{
      "Action",
      {
          json::variant<Kind>("navigate",
                              json::Record<Action::Navigate>{
                                  "Action::Navigate", {json::required("to", &Action::Navigate::to, &read_target)},
                                  kTaggedVariant}),
          json::variant<Kind>("openOverlay", json::Record<Action::OpenOverlay>{
                                                 "Action::OpenOverlay",
                                                 {json::required("overlay", &Action::OpenOverlay::overlay,
                                                                 &read_node_id)},
                                                 kTaggedVariant}),
          json::unit_variant<Kind>("closeOverlay", Kind{Action::CloseOverlay{}}),
          json::variant<Kind>("scrollTo",
                              json::Record<Action::ScrollTo>{
                                  "Action::ScrollTo", {json::required("to", &Action::ScrollTo::to, &read_node_id)},
                                  kTaggedVariant}),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  auto kind = reader(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Action{std::move(*kind)};
}

const json::Record<Transition>& transition_reader() {
  // With no required member, `{}` reads as a default transition, the same value an interaction
  // without `transition` gets. Text with just `durationMs` takes the other three from the
  // defaults.
  static const json::Record<Transition> record{
      "Transition",
      {json::defaulted("durationMs", &Transition::duration_ms),
       json::defaulted("easing", &Transition::easing, names_of<domain::Easing>()),
       json::defaulted("kind", &Transition::kind, names_of<domain::TransitionKind>()),
       json::defaulted("direction", &Transition::direction, names_of<domain::TransitionDirection>())}};
  return record;
}

// Both ends of the range are allowed: 0 and `max_offset` pass, while -0.5 and anything above the
// limit are refused. NaN and infinity already fail the first test. The value is left as it was,
// and success is an empty status. The limit in the message is written out by hand and must follow
// `max_offset`.
json::Status check_sticky(ScrollPosition::Sticky& sticky) {
  if (std::isfinite(sticky.offset) && sticky.offset >= 0.0F && sticky.offset <= ScrollPosition::Sticky::max_offset) {
    return {};
  }
  return std::unexpected(json::Error::custom("scroll_position.offset must be finite and in 0..=10000"));
}

}  // namespace

json::Value interaction_to_json_value(const domain::Interaction& interaction) {
  Value::Object members{{"trigger", std::visit(TriggerWriter{}, interaction.trigger.kind)},
                                     {"action", std::visit(ActionWriter{}, interaction.action.kind)}};
  // Compared as a whole: a transition that differs in direction alone is written with its duration
  // and easing too.
  if (interaction.transition != Transition{}) {
    members.push_back({"transition", transition_to_json_value(interaction.transition)});
  }
  return Value::object(std::move(members));
}

void interactions_member_to_json(json::Value::Object& object,
                                 std::span<const domain::Interaction> interactions) {
  // An empty list adds no member at all, not an empty array, and the caller's object stays as it
  // was.
  if (interactions.empty()) return;
  Value::Array out;
  out.reserve(interactions.size());
  for (const domain::Interaction& interaction : interactions) out.push_back(interaction_to_json_value(interaction));
  object.push_back({"interactions", Value::array(std::move(out))});
}

// Adds a tagged object for a fixed or sticky position and nothing for another kind, so whoever
// reads the object back must give an absent member its meaning.
void scroll_position_member_to_json(json::Value::Object& object, const domain::ScrollPosition& position) {
  if (std::holds_alternative<ScrollPosition::Fixed>(position.kind)) {
    object.push_back({"scrollPosition", type_only("fixed")});
    return;
  }
  // Null means a kind other than sticky, fixed having returned above; that kind is expressed by
  // the member's absence.
  const auto* sticky = std::get_if<ScrollPosition::Sticky>(&position.kind);
  if (sticky == nullptr) return;
  object.push_back({"scrollPosition", Value::object({{"type", Value::string("sticky")},
                                                     {"edge", name_value(sticky->edge)},
                                                     {"offset", f32_value(sticky->offset)},
                                                     {"until", name_value(sticky->until)}})});
}

const json::Record<domain::Interaction>& interaction_reader() {
  using domain::Interaction;
  // A missing `transition` leaves the default one, the counterpart of `interaction_to_json_value`
  // leaving it out.
  static const json::Record<Interaction> record{
      "Interaction",
      {json::required("trigger", &Interaction::trigger, &read_trigger),
       json::required("action", &Interaction::action, &read_action),
       json::defaulted("transition", &Interaction::transition, transition_reader())}};
  return record;
}

json::Read<std::vector<domain::Interaction>> read_interactions(json::Source& in) {
  // Static, so the list reader is put together once and not on each call.
  static const auto reader = json::list(interaction_reader());
  return reader(in);
}

json::Read<domain::ScrollPosition> read_scroll_position(json::Source& in) {
  using Kind = ScrollPosition::Kind;
  using Sticky = ScrollPosition::Sticky;
  // `scrollWithParent` is accepted by name although the writer expresses it by adding no member.
  // The sticky record spells out its options in order to refuse unknown members, and it is given
  // `check_sticky` for the rule that types cannot express: an offset of -1 is a valid number and
  // is still refused.
  static const json::Union<Kind> reader{
      "RawScrollPosition",
      {
          json::unit_variant<Kind>("scrollWithParent", Kind{ScrollPosition::ScrollWithParent{}}),
          json::unit_variant<Kind>("fixed", Kind{ScrollPosition::Fixed{}}),
          json::variant<Kind>(
              "sticky",
              json::Record<Sticky>{"RawScrollPosition::Sticky",
                                   {json::required("edge", &Sticky::edge, names_of<domain::StickyEdge>()),
                                    json::required("offset", &Sticky::offset),
                                    json::required("until", &Sticky::until, names_of<domain::StickyUntil>())},
                                   {.deny_unknown = true, .variant = true, .null_word = json::NullWord::Null},
                                   &check_sticky}),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  auto kind = reader(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return ScrollPosition{std::move(*kind)};
}

}  // namespace florn::infrastructure::format
