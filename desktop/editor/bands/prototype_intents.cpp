// The per-layer prototype intents: interaction changes as one batch of
// scene commands, scroll settings as one batch of edits.

#include "editor/bands/prototype_intents.hpp"

#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using I = ui::Intent;

constexpr char kSelectLayer[] = "select a layer";
constexpr char kSelectionVanished[] = "selection vanished";
constexpr char kInteractionsNeed2dLayer[] = "interactions require a 2D layer";
constexpr char kIndexStale[] = "interaction index is stale";
constexpr char kFrameTargetFirst[] = "choose a frame target first";
constexpr char kBehaviourFrame[] = "scroll behaviour requires a frame";
constexpr char kStickyOnly[] = "sticky setting requires a sticky layer";

// Interaction sub-kinds carried out here.
constexpr std::uint8_t kAction = 1;
// Any sub-kind other than these five makes interaction_change return nothing, so the intent is
// reported as not handled and stays with the caller.
constexpr std::uint8_t kTransitionKind = 5;
constexpr std::uint8_t kDirection = 6;
constexpr std::uint8_t kBack = 7;
constexpr std::uint8_t kAdd = 8;

// The common form of the two interaction intents. An add ignores both value and index, and kBack
// ignores value.
struct InteractionChange {
  std::uint8_t kind = 0;
  std::uint64_t value = 0;
  std::uint64_t index = 0;
};

// Brings both intents to one shape so that the range check and the change itself are written once.
// An empty result means the intent is not an interaction change carried out here, which differs
// from a refusal.
std::optional<InteractionChange> interaction_change(const ui::Intent& intent) {
  std::optional<InteractionChange> change;
  if (const auto* edit = intent.get_if<I::EditInteraction>()) {
    change = InteractionChange{edit->kind, edit->value, edit->interaction};
  } else if (const auto* field = intent.get_if<I::SetInteractionField>()) {
    change = InteractionChange{field->field, field->value, field->interaction};
  }
  if (!change) return std::nullopt;
  const std::uint8_t k = change->kind;
  if (k != kAction && k != kTransitionKind && k != kDirection && k != kBack && k != kAdd) return std::nullopt;
  return change;
}

// The node an action points at, for the actions that point at one.
std::optional<domain::NodeId> action_node(const domain::Action& action) {
  if (const auto* go = std::get_if<domain::Action::Navigate>(&action.kind)) {
    // A Navigate that goes Back has no node, so it gives nothing and the caller has to find a
    // target elsewhere.
    if (const auto* board = std::get_if<domain::InteractionTarget::Artboard>(&go->to.kind)) return board->node;
    return std::nullopt;
  }
  if (const auto* overlay = std::get_if<domain::Action::OpenOverlay>(&action.kind)) return overlay->overlay;
  if (const auto* scroll = std::get_if<domain::Action::ScrollTo>(&action.kind)) return scroll->to;
  return std::nullopt;
}

// The first frame of the scene, in storage order, other than the root and
// `node`.
std::optional<domain::NodeId> first_other_frame(const domain::Scene& scene, const domain::NodeId& node) {
  for (const auto& entry : scene.nodes()) {
    const domain::Node& each = *entry.node;
    // The node itself is passed over so that a frame is not offered as its own target.
    if (each.id == scene.root() || each.id == node) continue;
    if (each.data.get_if<domain::Frame>() != nullptr) return each.id;
  }
  return std::nullopt;
}

using Refusal = std::optional<std::string>;

// The interaction `change` makes of `node`'s, or the refusal.
std::variant<domain::Interaction, std::string> changed_interaction(const domain::Scene& scene,
                                                                   const domain::Node& node,
                                                                   const InteractionChange& change) {
  // Handled before the index check because an add refers to no existing interaction. The new one
  // starts as a click that goes Back, and its action is replaced when the scene has another frame.
  // With no other frame it stays Back, so an add is not refused for lack of a target.
  if (change.kind == kAdd) {
    domain::Interaction added{domain::Trigger{domain::Trigger::Click{}},
                              domain::Action{domain::Action::Navigate{domain::InteractionTarget{
                                  domain::InteractionTarget::Back{}}}},
                              domain::Transition{}};
    added.transition.kind = domain::TransitionKind::Dissolve;
    added.transition.easing = domain::Easing::Linear;
    added.transition.direction = domain::TransitionDirection::Left;
    if (const std::optional<domain::NodeId> frame = first_other_frame(scene, node.id)) {
      added.action = domain::Action{
          domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{*frame}}}};
    }
    return added;
  }
  // The index came with the intent and the list may have changed since. With two interactions,
  // index 2 is already refused. The comparison is made on the full 64-bit value, before the cast
  // below narrows it.
  if (change.index >= node.interactions.size()) return std::string(kIndexStale);
  // Works on a copy, so whatever the change does not touch is carried over: a new action keeps the
  // trigger and the transition.
  domain::Interaction changed = node.interactions[static_cast<std::size_t>(change.index)];
  switch (change.kind) {
    case kAction: {
      // Closing an overlay needs no target, so it is settled before the search that could refuse.
      if (change.value == 2) {
        changed.action = domain::Action{domain::Action::CloseOverlay{}};
        break;
      }
      // Switching between kinds of action keeps the node already pointed at: a Navigate to B given
      // value 1 becomes an OpenOverlay of B. The first other frame is used only when the old
      // action had no node, as with Back or CloseOverlay.
      std::optional<domain::NodeId> target = action_node(changed.action);
      if (!target) target = first_other_frame(scene, node.id);
      if (!target) return std::string(kFrameTargetFirst);
      if (change.value == 0) {
        changed.action = domain::Action{
            domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{*target}}}};
      } else if (change.value == 1) {
        changed.action = domain::Action{domain::Action::OpenOverlay{*target}};
      } else {
        // Only value 3 arrives here: 2 has left the switch above and in_range has turned away
        // anything larger.
        changed.action = domain::Action{domain::Action::ScrollTo{*target}};
      }
      break;
    }
    case kTransitionKind:
      // The cast does no check of its own. It relies on in_range having run first, as it does in
      // apply_layer_prototype_intent; the same holds for the direction below.
      changed.transition.kind = static_cast<domain::TransitionKind>(change.value);
      break;
    case kDirection:
      changed.transition.direction = static_cast<domain::TransitionDirection>(change.value);
      break;
    // This is kBack: kAdd returned at the top and interaction_change lets no other kind through.
    default:
      changed.action =
          domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Back{}}}};
      break;
  }
  return changed;
}

// Whether the change names a value its field has.
bool in_range(const InteractionChange& change) {
  // These limits guard the enum casts in changed_interaction, so a new enum value has to be
  // admitted here as well. kBack and kAdd read no value and pass.
  switch (change.kind) {
    case kAction: return change.value <= 3;
    case kTransitionKind: return change.value <= 5;
    case kDirection: return change.value <= 3;
    default: return true;
  }
}

// The behaviour edit carries all four settings together, so the current ones are gathered first
// and a change to one leaves the other three as they were.
domain::FrameScrollBehaviour behaviour_of(const domain::Frame& frame) {
  domain::FrameScrollBehaviour behaviour;
  behaviour.snap = frame.snap;
  behaviour.scrollbars = frame.scrollbars;
  behaviour.bounce = frame.bounce;
  behaviour.start = frame.start;
  return behaviour;
}

// The scroll-setting edit of one node, or the refusal; none for an intent
// that is not a scroll setting.
std::optional<std::variant<protocol::Edit, std::string>> scroll_edit(const domain::Node& node,
                                                                     const ui::Intent& intent) {
  using Result = std::variant<protocol::Edit, std::string>;
  if (const auto* overflow = intent.get_if<I::SetScrollOverflow>()) {
    std::optional<domain::ScrollAxis> axis;
    // Values 0 to 2 name an axis. A larger one, such as 3, is not an error: the edit is sent with
    // no axis.
    if (overflow->axis <= 2) axis = static_cast<domain::ScrollAxis>(overflow->axis);
    return Result{protocol::Edit{protocol::Edit::FrameScroll{node.id, axis}}};
  }
  if (const auto* behaviour = intent.get_if<I::EditScrollBehaviour>()) {
    const auto* frame = node.data.get_if<domain::Frame>();
    if (frame == nullptr) return Result{std::string(kBehaviourFrame)};
    domain::FrameScrollBehaviour changed = behaviour_of(*frame);
    switch (behaviour->kind) {
      case 0: changed.start = domain::ScrollStart{domain::ScrollStart::Top{}}; break;
      case 1:
        // An empty result here, as for the out-of-range values below, drops the change for the
        // whole selection without a refusal text.
        if (!behaviour->node) return std::nullopt;
        changed.start = domain::ScrollStart{domain::ScrollStart::Layer{*behaviour->node}};
        break;
      case 2:
        if (behaviour->value > 2) return std::nullopt;
        changed.snap = static_cast<domain::ScrollSnap>(behaviour->value);
        break;
      case 3:
        if (behaviour->value > 2) return std::nullopt;
        changed.scrollbars = static_cast<domain::ScrollbarMode>(behaviour->value);
        break;
      case 4: changed.bounce = behaviour->value != 0; break;
      default: return std::nullopt;
    }
    return Result{protocol::Edit{protocol::Edit::PrototypeSettings{
        protocol::PrototypeEdit{protocol::PrototypeEdit::FrameScrollBehaviour{node.id, changed}}}}};
  }
  // Starts from the layer's current position. SetScrollPosition replaces it whole, while
  // EditScrollPosition alters one part of a sticky position and keeps the rest.
  domain::ScrollPosition position = node.scroll_position;
  if (const auto* whole = intent.get_if<I::SetScrollPosition>()) {
    position = whole->position;
  } else if (const auto* setting = intent.get_if<I::EditScrollPosition>()) {
    auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&position.kind);
    if (sticky == nullptr) return Result{std::string(kStickyOnly)};
    const float v = setting->value;
    switch (setting->kind) {
      case 3:
        // The value arrives as a float but names an edge, so only 0, 1, 2 and 3 pass; 2.5 fails
        // because its floor is 2. The negated range test also turns away NaN, for which both
        // comparisons are false, before the cast to an integer.
        if (!(v >= 0.0F && v <= 3.0F) || v != std::floor(v)) return std::nullopt;
        sticky->edge = static_cast<domain::StickyEdge>(static_cast<std::uint8_t>(v));
        break;
      case 4: sticky->offset = v; break;
      case 5: sticky->until = v != 0.0F ? domain::StickyUntil::FrameEnds : domain::StickyUntil::ParentEnds; break;
      default: return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return Result{protocol::Edit{protocol::Edit::PrototypeSettings{
      protocol::PrototypeEdit{protocol::PrototypeEdit::ScrollPosition{node.id, position}}}}};
}

// Has to name the same intents that scroll_edit takes. One missing here would be returned as not
// handled before scroll_edit saw it.
bool is_scroll_intent(const ui::Intent& intent) {
  return intent.is<I::SetScrollOverflow>() || intent.is<I::EditScrollBehaviour>() ||
         intent.is<I::EditScrollPosition>() || intent.is<I::SetScrollPosition>();
}

}  // namespace

// Works in two phases. The loop only reads the scene and gathers commands or edits, and a single
// batch is submitted after it. A layer that refuses halfway through the selection therefore ends
// the call with nothing applied to the layers before it.
LayerPrototypeOutcome apply_layer_prototype_intent(const DocumentSession& session, DocumentEdits& document,
                                                   ProtocolEdits& protocol_edits, const ui::Intent& intent) {
  const std::optional<InteractionChange> change = interaction_change(intent);
  if (!change && !is_scroll_intent(intent)) return {};
  // From here on the intent counts as handled, even when it ends with neither a change nor a
  // refusal.
  LayerPrototypeOutcome outcome{true, std::nullopt};
  const domain::Scene* scene = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  if (scene == nullptr) return outcome;
  // Checked before the selection, so an out-of-range value is dropped silently even when nothing
  // is selected.
  if (change && !in_range(*change)) return outcome;
  const std::vector<domain::NodeId>& selection = session.selection();
  if (selection.empty()) {
    outcome.refusal = kSelectLayer;
    return outcome;
  }
  std::vector<cmd::Command> commands;
  std::vector<protocol::Edit> edits;
  for (const domain::NodeId& id : selection) {
    const domain::Node* node = scene->node(id);
    if (node == nullptr) {
      outcome.refusal = kSelectionVanished;
      return outcome;
    }
    if (change) {
      if (scene->kind() != domain::SceneKind::TwoD || id == scene->root()) {
        outcome.refusal = kInteractionsNeed2dLayer;
        return outcome;
      }
      auto made = changed_interaction(*scene, *node, *change);
      if (auto* refused = std::get_if<std::string>(&made)) {
        outcome.refusal = std::move(*refused);
        return outcome;
      }
      auto& interaction = std::get<domain::Interaction>(made);
      if (change->kind == kAdd) {
        // The current count as the index puts the new interaction at the end of the list.
        commands.emplace_back(cmd::AddInteraction{scene->id(), id, node->interactions.size(), std::move(interaction)});
      } else {
        // A change is a removal followed by an add at the same index, which keeps the order of the
        // list. With a, b, c and index 1, removing b leaves a, c, and the add gives a, changed b,
        // c. In the opposite order the removal would take out the interaction just added.
        commands.emplace_back(cmd::RemoveInteraction{scene->id(), id, change->index});
        commands.emplace_back(cmd::AddInteraction{scene->id(), id, change->index, std::move(interaction)});
      }
      continue;
    }
    auto edit = scroll_edit(*node, intent);
    if (!edit) return outcome;
    if (auto* refused = std::get_if<std::string>(&*edit)) {
      outcome.refusal = std::move(*refused);
      return outcome;
    }
    edits.push_back(std::move(std::get<protocol::Edit>(*edit)));
  }
  if (change) {
    auto applied = document.apply_command(cmd::Command(cmd::Batch(std::move(commands))));
    if (!applied) {
      outcome.refusal = applied.error().message();
      return outcome;
    }
    return outcome;
  }
  // Only scroll intents get this far, and the batch holds one edit for each selected layer, since
  // each pass of the loop either returned or added one.
  outcome.refusal = refusal_of(protocol_edits.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}}));
  return outcome;
}

// A missing reply and any reply other than Refused both give nothing, so an empty result does not
// by itself tell that an edit was answered.
std::optional<std::string> refusal_of(const std::optional<protocol::Reply>& reply) {
  if (!reply) return std::nullopt;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) return refused->message;
  return std::nullopt;
}

void remember_device_model(std::vector<std::string>& recents, const std::string& model) {
  constexpr std::size_t kRecentDevices = 8;
  // Erasing before inserting keeps each model listed once: choosing b in a, b, c gives b, a, c. A
  // new model added to a full list makes nine entries for a moment, and the resize drops the last,
  // which is the oldest.
  std::erase(recents, model);
  recents.insert(recents.begin(), model);
  if (recents.size() > kRecentDevices) recents.resize(kRecentDevices);
}

}  // namespace florn::renderer::window
