// The inspector's selection-wide commands: one paint, image fit or dash
// list of every selected node, one stroke shown or hidden on each, and one
// prototype interaction patched, added or removed on each. Every node is checked and its new value made
// before anything changes; the whole change is one undo step.

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/payload_members.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using C = protocol::Command;
using protocol::Edit;
using protocol::Reply;

// Refusal texts, handed to the caller word for word through wide_refusal. The "stale" ones answer
// an index that lies past the end of its list.
constexpr std::string_view kWideNoScene = "no scene is open";
constexpr std::string_view kWideNoSelection = "no selection";
constexpr std::string_view kVanished = "selection vanished";
constexpr std::string_view kDashesNeedPaths = "dash lists require paths";
constexpr std::string_view kStaleStroke = "stroke index is stale";
constexpr std::string_view kPaintTarget = "unsupported paint target";
constexpr std::string_view kStalePaint = "paint index is stale";
constexpr std::string_view kFitNeedsImage = "fit requires an image paint";
constexpr std::string_view kInteractionsNeed2dScene = "interactions require a 2D scene";
constexpr std::string_view kStaleInteraction = "interaction index is stale";
constexpr std::string_view kOnePatch = "patch exactly one interaction field";
constexpr std::string_view kStaleTarget = "target index is stale";
constexpr std::string_view kFrameTarget = "choose a frame target first";
constexpr std::string_view kNotInspector = "not an inspector command";

Reply wide_refusal(std::string_view text) { return Reply::refused(std::string(text)); }

// This trait and the next one decide both what is_selection_wide_command accepts and which branch
// execute_inspector_command takes. A kind missing from both ends in the kNotInspector refusal.
template <class K>
constexpr bool kPaintKind =
    std::is_same_v<K, C::SelectionPaint> || std::is_same_v<K, C::SelectionPaintFit> || std::is_same_v<K, C::SelectionDashes>;
template <class K>
constexpr bool kInteractionKind = std::is_same_v<K, C::SelectionInteraction> ||
                                  std::is_same_v<K, C::SelectionInteractionAdd> ||
                                  std::is_same_v<K, C::SelectionInteractionRemove>;

// Counts the fields that are present, not their values: a duration of 0 that was sent still counts
// as one.
std::size_t patch_fields(const protocol::InteractionPatch& patch) {
  return (patch.trigger ? 1U : 0U) + (patch.action ? 1U : 0U) + (patch.easing ? 1U : 0U) +
         (patch.duration ? 1U : 0U) + (patch.target ? 1U : 0U);
}

// Gives a trigger of the wanted kind with starting details: Hover and Press at the Begin phase,
// AfterDelay with no delay. There is no default case, so a new TriggerKind needs its own case here
// or it runs into std::unreachable, which is undefined behaviour.
domain::Trigger trigger_of_kind(domain::TriggerKind kind) {
  switch (kind) {
    case domain::TriggerKind::Click:
      return domain::Trigger{domain::Trigger::Click{}};
    case domain::TriggerKind::Hover:
      return domain::Trigger{domain::Trigger::Hover{domain::PointerPhase::Begin}};
    case domain::TriggerKind::Press:
      return domain::Trigger{domain::Trigger::Press{domain::PointerPhase::Begin}};
    case domain::TriggerKind::AfterDelay:
      return domain::Trigger{domain::Trigger::AfterDelay{0}};
  }
  std::unreachable();
}

}  // namespace

// --------------------------------------------------------- target rows

std::vector<PrototypeTargetRow> InspectorEdits::prototype_targets() const {
  // The place of a row is its identity: a patch names its target by index into this list. The
  // order is Back, then the scenes, then the frames of the open scene. With two scenes and one
  // frame, Back is 0, the scenes are 1 and 2, and the frame is 3. Changing the order changes what
  // an index means.
  std::vector<PrototypeTargetRow> rows;
  rows.push_back(PrototypeTargetRow{"Back", domain::InteractionTarget{domain::InteractionTarget::Back{}}});
  for (const domain::Scene& scene : session_.document().scenes()) {
    rows.push_back(PrototypeTargetRow{scene.name(), domain::InteractionTarget{domain::InteractionTarget::Scene{scene.id()}}});
  }
  const domain::Scene* open = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  // Without an open scene the list still holds Back and the scenes; there are just no frames to
  // offer.
  if (open == nullptr) return rows;
  for (const auto& entry : open->nodes()) {
    // The root is left out even if it is a frame, and so is every node that is not a frame, since
    // an Artboard target stands for a frame below the root.
    if (entry.id == open->root() || entry.node->data.get_if<domain::Frame>() == nullptr) continue;
    rows.push_back(
        PrototypeTargetRow{entry.node->name, domain::InteractionTarget{domain::InteractionTarget::Artboard{entry.id}}});
  }
  return rows;
}

// ------------------------------------------------------------- commands

bool is_selection_wide_command(const protocol::Command& command) {
  return std::visit(
      [](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        return kPaintKind<K> || kInteractionKind<K>;
      },
      command.value);
}

// Works in two phases. The loop visits the selected nodes, checks each and queues its change in
// edits or commands. Only after the last node passes is the queue applied, so a return inside the
// loop leaves the document untouched. Paint, fit and dash commands go out through edits_,
// interaction commands through document_.
Reply InspectorEdits::execute_inspector_command(const protocol::Command& command) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return wide_refusal(kWideNoScene);
  if (session_.selection().empty()) return wide_refusal(kWideNoSelection);
  // The scene as drawn with no overrides. Fill lists are read from it, while strokes and
  // interactions are read from the stored node.
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const domain::SceneId scene_id = scene->id();

  std::vector<Edit> edits;
  std::vector<cmd::Command> commands;
  // Set by the interaction branch, and picks which of the two queues is sent after the loop. One
  // command has one kind, so just one queue is ever filled.
  bool interactions = false;
  for (const domain::NodeId& id : session_.selection()) {
    const domain::Node* node = scene->node(id);
    // The root can be selected but not changed here; it gets the same refusal as a node that is
    // gone.
    if (node == nullptr || id == scene->root()) return wide_refusal(kVanished);
    // The visitor returns a reply to refuse, or nullopt once the node's change is queued.
    std::optional<Reply> refusal = std::visit(
        [&](const auto& kind) -> std::optional<Reply> {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (kPaintKind<K>) {
            const domain::Node* shown = drawn->node(id);
            if (shown == nullptr) return wide_refusal(kVanished);
            const auto* stored = domain::strokes_of(node->data);
            // A node without a stroke list is treated as having none, so any stroke index is then
            // refused as stale.
            std::vector<domain::Stroke> strokes = stored != nullptr ? *stored : std::vector<domain::Stroke>{};
            if constexpr (std::is_same_v<K, C::SelectionDashes>) {
              if (node->data.get_if<domain::Path>() == nullptr) return wide_refusal(kDashesNeedPaths);
              if (kind.stroke >= strokes.size()) return wide_refusal(kStaleStroke);
              strokes[static_cast<std::size_t>(kind.stroke)].dashes = kind.dashes;
              // The edit carries the whole stroke list, so the strokes that were not changed must
              // travel with it.
              edits.push_back(Edit{Edit::Strokes{id, std::move(strokes)}});
              return std::nullopt;
            } else {
              std::vector<domain::Paint> fills;
              if (const auto* own = domain::fill_of(shown->data)) fills = *own;
              std::vector<domain::Paint>* list = nullptr;
              // -1 means the fill, 0 and up a stroke by its place, and anything lower is refused.
              // On a node with two strokes, target 1 picks the paints of the second and target 2
              // is stale.
              if (kind.target == -1) {
                // Asks the stored node whether it takes a fill at all, though the paints
                // themselves came from the drawn one.
                if (domain::fill_of(node->data) == nullptr) return wide_refusal(kPaintTarget);
                list = &fills;
              } else if (kind.target < -1) {
                return wide_refusal(kPaintTarget);
              } else {
                if (static_cast<std::size_t>(kind.target) >= strokes.size()) return wide_refusal(kStaleStroke);
                list = &strokes[static_cast<std::size_t>(kind.target)].paints;
              }
              if (kind.index >= list->size()) return wide_refusal(kStalePaint);
              domain::Paint& paint = (*list)[static_cast<std::size_t>(kind.index)];
              if constexpr (std::is_same_v<K, C::SelectionPaint>) {
                // Replaces the paint as a whole, whereas the fit command below changes one member
                // of an image paint and keeps the rest.
                paint = kind.paint;
              } else {
                auto* image = std::get_if<domain::Paint::Image>(&paint.kind);
                if (image == nullptr) return wide_refusal(kFitNeedsImage);
                image->fit = kind.fit;
              }
              if (kind.target == -1) {
                // A node bound to a Color style has the detach queued ahead of its new paints, so
                // the batch lists the two in that order.
                if (node->styles.get(domain::StyleKind::Color)) {
                  edits.push_back(Edit{Edit::DetachStyle{id, domain::StyleKind::Color}});
                }
                edits.push_back(Edit{Edit::Paints{id, std::move(fills)}});
              } else {
                edits.push_back(Edit{Edit::Strokes{id, std::move(strokes)}});
              }
              return std::nullopt;
            }
          } else if constexpr (kInteractionKind<K>) {
            interactions = true;
            if (scene->kind() != domain::SceneKind::TwoD) return wide_refusal(kInteractionsNeed2dScene);
            const std::size_t count = node->interactions.size();
            if constexpr (std::is_same_v<K, C::SelectionInteractionRemove>) {
              if (kind.index >= count) return wide_refusal(kStaleInteraction);
              commands.push_back(cmd::RemoveInteraction{scene_id, id, kind.index});
              return std::nullopt;
            } else if constexpr (std::is_same_v<K, C::SelectionInteractionAdd>) {
              // A new interaction starts as a click that goes back, with a linear dissolve of zero
              // duration; later patches shape it one field at a time.
              domain::Interaction fresh{domain::Trigger{domain::Trigger::Click{}},
                                        domain::Action{domain::Action::Navigate{
                                            domain::InteractionTarget{domain::InteractionTarget::Back{}}}},
                                        domain::Transition{0, domain::Easing::Linear, domain::TransitionKind::Dissolve,
                                                           domain::TransitionDirection::Left}};
              // count is one past the last index, so the new interaction goes to the end: with two
              // present it is added at 2.
              commands.push_back(cmd::AddInteraction{scene_id, id, count, std::move(fresh)});
              return std::nullopt;
            } else {
              if (kind.index >= count) return wide_refusal(kStaleInteraction);
              const protocol::InteractionPatch& patch = kind.patch;
              // Both an empty patch and one with two or more fields are refused. The steps below
              // rely on this: when an action is patched the target is the old one, and the other
              // way round.
              if (patch_fields(patch) != 1) return wide_refusal(kOnePatch);
              domain::Interaction next = node->interactions[static_cast<std::size_t>(kind.index)];
              // Choosing the kind the trigger already has keeps its details, such as the delay of
              // an AfterDelay. A different kind starts from the defaults of trigger_of_kind.
              if (patch.trigger && *patch.trigger != next.trigger.trigger_kind()) {
                next.trigger = trigger_of_kind(*patch.trigger);
              }
              if (patch.duration) next.transition.duration_ms = *patch.duration;
              if (patch.easing) next.transition.easing = *patch.easing;
              if (patch.action || patch.target) {
                // A target patch alone keeps the current action kind. An action patch keeps the
                // old target where there is one: Navigate to frame F patched to ScrollTo becomes
                // ScrollTo F. CloseOverlay holds no target, so a change from it to Navigate leads
                // Back.
                const domain::ActionKind action = patch.action.value_or(next.action.action_kind());
                // The target: a row of the list, or the old action's own.
                domain::InteractionTarget target{domain::InteractionTarget::Back{}};
                if (patch.target) {
                  // Rebuilt for each node, but nothing has been applied yet, so one index means
                  // the same target across the selection.
                  const std::vector<PrototypeTargetRow> rows = prototype_targets();
                  if (*patch.target >= rows.size()) return wide_refusal(kStaleTarget);
                  target = rows[static_cast<std::size_t>(*patch.target)].target;
                } else if (const auto* go = std::get_if<domain::Action::Navigate>(&next.action.kind)) {
                  target = go->to;
                } else if (const auto* overlay = std::get_if<domain::Action::OpenOverlay>(&next.action.kind)) {
                  target.kind = domain::InteractionTarget::Artboard{overlay->overlay};
                } else if (const auto* scroll = std::get_if<domain::Action::ScrollTo>(&next.action.kind)) {
                  target.kind = domain::InteractionTarget::Artboard{scroll->to};
                }
                // Null for Back and for a scene. Navigate takes any target, but OpenOverlay and
                // ScrollTo store a node id and are refused without a frame. It points into target,
                // which must not be reassigned after this.
                const auto* frame = std::get_if<domain::InteractionTarget::Artboard>(&target.kind);
                switch (action) {
                  case domain::ActionKind::Navigate:
                    next.action.kind = domain::Action::Navigate{target};
                    break;
                  case domain::ActionKind::OpenOverlay:
                    if (frame == nullptr) return wide_refusal(kFrameTarget);
                    next.action.kind = domain::Action::OpenOverlay{frame->node};
                    break;
                  case domain::ActionKind::ScrollTo:
                    if (frame == nullptr) return wide_refusal(kFrameTarget);
                    next.action.kind = domain::Action::ScrollTo{frame->node};
                    break;
                  case domain::ActionKind::CloseOverlay:
                    next.action.kind = domain::Action::CloseOverlay{};
                    break;
                }
              }
              // A change is a removal followed by an insertion at the same index, and the order
              // matters. With three interactions and index 1, the removal leaves two and the
              // insertion puts the new one between them, so the others keep their places.
              commands.push_back(cmd::RemoveInteraction{scene_id, id, kind.index});
              commands.push_back(cmd::AddInteraction{scene_id, id, kind.index, std::move(next)});
              return std::nullopt;
            }
          } else {
            (void)kind;
            return wide_refusal(kNotInspector);
          }
        },
        command.value);
    // The first refusal ends the command and drops what was queued for earlier nodes.
    if (refusal) return std::move(*refusal);
  }

  if (!interactions) {
    std::optional<Reply> reply = edits_.apply_edit(Edit{Edit::Batch{std::move(edits)}});
    // apply_edit gives a reply only in some cases; no reply is reported as Ok.
    return reply ? std::move(*reply) : Reply{Reply::Ok{}};
  }
  // Copied before the command runs, so the reply names the nodes that were selected when it was
  // built.
  std::vector<domain::NodeId> named = session_.selection();
  auto applied = document_.apply_command(cmd::Batch(std::move(commands)));
  if (!applied) return Reply::refused(applied.error().message());
  return Reply{Reply::Batched{std::move(named)}};
}

void InspectorEdits::set_stroke_visibility(std::uint64_t stroke, bool visible) {
  // The stroke rows the inspector shows, one list per selected node.
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  InspectorView view = inspector_selection();
  // The stroke lists are paired with the selection by position below, so their counts have to
  // match before any list is indexed.
  if (scene == nullptr || session_.selection().empty() || !view.strokes || view.strokes->size() != session_.selection().size()) return;
  std::vector<protocol::Edit> edits;
  for (std::size_t i = 0; i < session_.selection().size(); ++i) {
    const domain::NodeId& id = session_.selection()[i];
    const domain::Node* node = scene->node(id);
    // A reference into the local view, so changing it alters neither the scene nor the document;
    // the edit queued below carries the result.
    std::vector<domain::Stroke>& changed = (*view.strokes)[i];
    // One node that is gone or lacks this stroke stops the change for the whole selection, since
    // nothing is applied until after the loop.
    if (node == nullptr || stroke >= changed.size()) return;
    // A stroke is shown or hidden through its paints: each one gets the same enabled value, so
    // earlier differences between them are not kept.
    for (domain::Paint& paint : changed[static_cast<std::size_t>(stroke)].paints) {
      std::visit([&](auto& kind) { kind.enabled = visible; }, paint.kind);
    }
    // For a node with a StrokeColor style, clearing the style comes ahead of the new strokes in
    // the batch.
    if (node->styles.get(domain::StyleKind::StrokeColor)) {
      edits.push_back(protocol::Edit{protocol::Edit::ClearNodeStyle{id, domain::StyleKind::StrokeColor}});
    }
    edits.push_back(protocol::Edit{protocol::Edit::Strokes{id, changed}});
  }
  (void)edits_.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
}

}  // namespace florn::renderer::window
