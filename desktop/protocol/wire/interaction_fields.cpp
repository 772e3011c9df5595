/*
 * Writes and reads a prototype interaction as consecutive US-separated fields: trigger, action,
 * transition. The first two begin with a kind word that decides which fields follow, so the
 * readers must run in that order on one shared iterator. The interaction target at the end is a
 * separate form that fills a whole text by itself.
 */
#include "protocol/wire/interaction_fields.hpp"

#include <array>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/id_text.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

// The tables hold words alone, so a word's place ties it to its enumerator. Reordering a table or
// its enum changes what existing lines mean.
constexpr std::array<std::string_view, 6> kTransitionKinds{"instant", "dissolve", "moveIn",
                                                           "push",    "slideIn",  "smartAnimate"};
constexpr std::array<std::string_view, 4> kDirections{"left", "right", "up", "down"};

// Takes one field for a click and two for the other kinds. Taking exactly what the writer put
// there matters, because the action starts at the next field.
std::optional<domain::Trigger> read_trigger(FieldIter& fields) {
  const auto kind = fields.next().and_then(domain::from_wire<domain::TriggerKind>);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case domain::TriggerKind::Click:
      return domain::Trigger{domain::Trigger::Click{}};
    case domain::TriggerKind::Hover:
    case domain::TriggerKind::Press: {
      // Hover and press share the phase field and differ only in the trigger built from it.
      const auto phase = fields.next().and_then(domain::from_wire<domain::PointerPhase>);
      if (!phase) return std::nullopt;
      if (*kind == domain::TriggerKind::Hover) return domain::Trigger{domain::Trigger::Hover{*phase}};
      return domain::Trigger{domain::Trigger::Press{*phase}};
    }
    case domain::TriggerKind::AfterDelay: {
      const auto delay = fields.next().and_then(parse_u32);
      if (!delay) return std::nullopt;
      return domain::Trigger{domain::Trigger::AfterDelay{*delay}};
    }
  }
  return std::nullopt;
}

// Takes one field to close an overlay, two to open one, scroll or go back, and three to navigate
// to a scene or an artboard.
std::optional<domain::Action> read_action(FieldIter& fields) {
  const auto kind = fields.next().and_then(domain::from_wire<domain::ActionKind>);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case domain::ActionKind::Navigate: {
      const auto target = fields.next();
      if (target == "back") return domain::Action{domain::Action::Navigate{{domain::InteractionTarget::Back{}}}};
      if (target == "scene") {
        const auto scene = fields.next().and_then(parse_uuid);
        if (!scene) return std::nullopt;
        return domain::Action{
            domain::Action::Navigate{{domain::InteractionTarget::Scene{domain::SceneId::from_uuid(*scene)}}}};
      }
      // Also catches a line that ended after the action kind, since an empty optional differs from
      // any word.
      if (target != "artboard") return std::nullopt;
      const auto node = fields.next().and_then(parse_node_id);
      if (!node) return std::nullopt;
      return domain::Action{domain::Action::Navigate{{domain::InteractionTarget::Artboard{*node}}}};
    }
    case domain::ActionKind::OpenOverlay:
    case domain::ActionKind::ScrollTo: {
      const auto node = fields.next().and_then(parse_node_id);
      if (!node) return std::nullopt;
      if (*kind == domain::ActionKind::OpenOverlay) return domain::Action{domain::Action::OpenOverlay{*node}};
      return domain::Action{domain::Action::ScrollTo{*node}};
    }
    case domain::ActionKind::CloseOverlay:
      return domain::Action{domain::Action::CloseOverlay{}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<domain::TransitionKind> transition_kind_from_wire(std::string_view word) {
  return word_from_table<domain::TransitionKind>(kTransitionKinds, word);
}
std::string_view transition_kind_word(domain::TransitionKind kind) {
  return word_in_table(kTransitionKinds, kind);
}
std::optional<domain::TransitionDirection> transition_direction_from_wire(std::string_view word) {
  return word_from_table<domain::TransitionDirection>(kDirections, word);
}
std::string_view transition_direction_word(domain::TransitionDirection direction) {
  return word_in_table(kDirections, direction);
}

// The first word has no US before it, so a caller appending this to a line adds the separator.
std::string encode_interaction(const domain::Interaction& interaction) {
  std::string out(domain::to_wire(interaction.trigger.trigger_kind()));
  std::visit(
      [&](const auto& trigger) {
        using T = std::decay_t<decltype(trigger)>;
        // A click matches neither branch and adds nothing after its kind word, just as
        // `read_trigger` expects.
        if constexpr (std::is_same_v<T, domain::Trigger::Hover> || std::is_same_v<T, domain::Trigger::Press>) {
          fmt::format_to(std::back_inserter(out), "{}{}", US, domain::to_wire(trigger.phase));
        } else if constexpr (std::is_same_v<T, domain::Trigger::AfterDelay>) {
          fmt::format_to(std::back_inserter(out), "{}{}", US, trigger.ms);
        }
      },
      interaction.trigger.kind);
  fmt::format_to(std::back_inserter(out), "{}{}", US, domain::to_wire(interaction.action.action_kind()));
  std::visit(
      [&](const auto& action) {
        using T = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<T, domain::Action::Navigate>) {
          std::visit(
              [&](const auto& target) {
                using U = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<U, domain::InteractionTarget::Artboard>) {
                  fmt::format_to(std::back_inserter(out), "{}artboard{}{}", US, US, target.node);
                } else if constexpr (std::is_same_v<U, domain::InteractionTarget::Scene>) {
                  fmt::format_to(std::back_inserter(out), "{}scene{}{}", US, US, target.scene);
                } else {
                  // Going back names no destination, so no id follows.
                  fmt::format_to(std::back_inserter(out), "{}back", US);
                }
              },
              action.to.kind);
        } else if constexpr (std::is_same_v<T, domain::Action::OpenOverlay>) {
          fmt::format_to(std::back_inserter(out), "{}{}", US, action.overlay);
        } else if constexpr (std::is_same_v<T, domain::Action::ScrollTo>) {
          fmt::format_to(std::back_inserter(out), "{}{}", US, action.to);
        }
      },
      interaction.action.kind);
  const auto& transition = interaction.transition;
  fmt::format_to(std::back_inserter(out), "{}{}{}{}", US, transition.duration_ms, US, domain::to_wire(transition.easing));
  // Dissolve to the left is the default and is left out, so the line ends at the easing. If either
  // part differs, both are written: dissolve to the right adds "dissolve" and "right".
  // `decode_interaction` fills in the same pair, so the two places must change together.
  if (transition.kind != domain::TransitionKind::Dissolve ||
      transition.direction != domain::TransitionDirection::Left) {
    fmt::format_to(std::back_inserter(out), "{}{}{}{}", US, transition_kind_word(transition.kind), US,
                   transition_direction_word(transition.direction));
  }
  return out;
}

// Reads the whole interaction, optional tail included. The tail is recognised only by the line
// going on, so an interaction has to come last: a further field would be taken for a transition
// kind.
std::optional<domain::Interaction> decode_interaction(FieldIter& fields) {
  auto trigger = read_trigger(fields);
  if (!trigger) return std::nullopt;
  auto action = read_action(fields);
  if (!action) return std::nullopt;
  const auto duration = fields.next().and_then(parse_u32);
  const auto easing = fields.next().and_then(domain::from_wire<domain::Easing>);
  if (!duration || !easing) return std::nullopt;
  // These defaults stand when the line ends here; `decode_transition` overwrites them only if it
  // finds both words.
  domain::Transition transition{*duration, *easing, domain::TransitionKind::Dissolve,
                                domain::TransitionDirection::Left};
  if (!decode_transition(fields, transition)) return std::nullopt;
  return domain::Interaction{*trigger, *action, transition};
}

// No field left counts as success and leaves the transition as the caller set it. A kind without a
// direction, or an unknown word, fails. Both words are checked before either is stored, so a
// failure never leaves the transition half changed.
bool decode_transition(FieldIter& fields, domain::Transition& transition) {
  const auto kind_text = fields.next();
  if (!kind_text) return true;
  const auto kind = transition_kind_from_wire(*kind_text);
  const auto direction = fields.next().and_then(transition_direction_from_wire);
  if (!kind || !direction) return false;
  transition.kind = *kind;
  transition.direction = *direction;
  return true;
}

std::string encode_interaction_target(const PrototypeScreen& screen) {
  std::string out;
  if (const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&screen.value)) {
    // The exact length: "artboard" with its US is 9, then a 36-character id, a US and another id,
    // 82 in all.
    out.reserve(9 + 36 + 1 + 36);
    out += "artboard";
    out += US;
    append_id(out, artboard->scene);
    out += US;
    append_id(out, artboard->frame);
    return out;
  }
  // "scene" with its US is 6, and the id brings it to 42.
  out.reserve(6 + 36);
  out += "scene";
  out += US;
  append_id(out, std::get<PrototypeScreen::Scene>(screen.value).scene);
  return out;
}

std::optional<PrototypeScreen> decode_interaction_target(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  const std::string_view word = *fields.next();
  // The scene id is second in both forms, so it is read before the word is looked at.
  const auto scene = fields.next().and_then(parse_scene_id);
  if (!scene) return std::nullopt;
  std::optional<PrototypeScreen> screen;
  if (word == "scene") {
    screen = PrototypeScreen{PrototypeScreen::Scene{*scene}};
  } else if (word == "artboard") {
    const auto frame = fields.next().and_then(parse_node_id);
    if (!frame) return std::nullopt;
    screen = PrototypeScreen{PrototypeScreen::Artboard{*scene, *frame}};
  }
  // An unknown word leaves `screen` empty and fails here. So does surplus text, such as a scene
  // followed by a frame id.
  if (!screen || !fields.done()) return std::nullopt;
  return screen;
}

}  // namespace florn::protocol
