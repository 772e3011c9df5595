// The inspector's component section: the one selected scene instance, the
// scenes it could draw instead and its overrides; resetting one or all
// overrides and swapping the main, each one undo step or a refusal that
// changes nothing.

#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/documents/document_edits.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using C = protocol::Command;
using protocol::Reply;

constexpr std::string_view kMissingNode = "Missing node";
constexpr std::string_view kNotComponent = "not a component action";
constexpr std::string_view kStaleComponent = "component view is stale; retry with the refreshed component";
constexpr std::string_view kComponentGesture = "finish the continuous correction before editing the component";
constexpr std::string_view kOneInstance = "select one scene instance";
constexpr std::string_view kOverrideRow = "override row is outside the current component";
constexpr std::string_view kComponentNoScene = "no scene is open";
constexpr std::string_view kMainRow = "main row is outside the current component";

Reply component_refusal(std::string_view text) { return Reply::refused(std::string(text)); }

// The names along an override's path, each step looked up in the scene the
// step before it draws.
std::string override_label(const domain::Document& document, const domain::SceneId& main,
                           const domain::OverridePath& path) {
  // Once a step cannot be found, the scene is unknown for the rest of the path, so each later step
  // reads as missing too: a path of three whose second node is gone gives "Card / Missing node /
  // Missing node" if the first is named Card.
  std::string label;
  const domain::Scene* scene = document.scene(main);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) label += " / ";
    const domain::Node* node = scene != nullptr ? scene->node(path[i]) : nullptr;
    if (node == nullptr) {
      label += kMissingNode;
      scene = nullptr;
      continue;
    }
    label += node->name;
    const auto* instance = node->data.get_if<domain::SceneInstance>();
    // A node that is not an instance leads into no further scene. That does no harm on the last
    // step, as the name has been added already.
    scene = instance != nullptr ? document.scene(instance->scene) : nullptr;
  }
  return label;
}

}  // namespace

// The position in this list is the row number of a main: component_view lists the names in this
// order, and a swap turns its index back into a scene through the same list. Both must go on using
// this function, or a row would pick another scene.
std::vector<domain::SceneId> InspectorEdits::main_candidates() const {
  std::vector<domain::SceneId> out;
  if (!session_.open_scene()) return out;
  for (const domain::Scene& scene : session_.document().scenes()) {
    // Scenes that would end up containing themselves if drawn inside the open scene are left out.
    if (!session_.document().would_create_cycle(*session_.open_scene(), scene.id())) out.push_back(scene.id());
  }
  return out;
}

protocol::ComponentView InspectorEdits::component_view() const {
  protocol::ComponentView view;
  // Filled in before the early returns, so even a view with no component carries the fingerprint
  // of the state it describes.
  view.view = panel_controller_.context_fingerprint();
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr || session_.selection().size() != 1) return view;
  const domain::Node* node = scene->node(session_.selection().front());
  const auto* instance = node != nullptr ? node->data.get_if<domain::SceneInstance>() : nullptr;
  if (instance == nullptr) return view;
  const domain::Scene* main = session_.document().scene(instance->scene);
  view.main = main != nullptr ? main->name() : std::string(kMissingMain);
  const std::vector<domain::SceneId> candidates = main_candidates();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Stays unset when the present main is not among the candidates, for instance because its
    // scene is missing.
    if (candidates[i] == instance->scene) view.current = i;
    view.mains.push_back(session_.document().scene(candidates[i])->name());
  }
  // Rows follow the order of the overrides container, and ComponentReset counts through the same
  // order to find its entry.
  for (const auto& [entry, value] : instance->overrides) {
    (void)value;
    view.overrides.emplace_back(override_label(session_.document(), instance->scene, entry.path), entry.key);
  }
  return view;
}

// Component is a plain question and is answered at once, even during a gesture. The three changing
// commands must first match the current view, find no gesture under way and find one selected
// instance; after that each goes its own way.
Reply InspectorEdits::apply_component_command(const protocol::Command& command) {
  if (std::holds_alternative<C::Component>(command.value)) {
    protocol::Event event{protocol::Event::Component{component_view()}};
    // The view is both posted to the outbox and returned in the reply; posting comes first because
    // the reply then moves the event away.
    context_.outbox.post(event);
    return Reply{Reply::State{{std::move(event)}}};
  }
  const std::uint64_t view = std::visit(
      [](const auto& kind) -> std::uint64_t {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, C::ComponentReset> || std::is_same_v<K, C::ComponentResetAll> ||
                      std::is_same_v<K, C::ComponentSwap>) {
          return kind.view;
        } else {
          (void)kind;
          // This 0 is not compared with any fingerprint: every kind that yields it is refused as
          // not a component action first.
          return 0;
        }
      },
      command.value);
  const bool component = std::holds_alternative<C::ComponentReset>(command.value) ||
                         std::holds_alternative<C::ComponentResetAll>(command.value) ||
                         std::holds_alternative<C::ComponentSwap>(command.value);
  if (!component) return component_refusal(kNotComponent);
  // A row index means something only for the view it was read from. If the selection has since
  // moved to another instance, row 1 could name a different override, so a fingerprint that no
  // longer matches is refused before any index is used.
  if (view != panel_controller_.context_fingerprint()) return component_refusal(kStaleComponent);
  if (session_.gesture()) return component_refusal(kComponentGesture);
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Node* node = scene != nullptr && session_.selection().size() == 1 ? scene->node(session_.selection().front()) : nullptr;
  const auto* instance = node != nullptr ? node->data.get_if<domain::SceneInstance>() : nullptr;
  if (instance == nullptr) return component_refusal(kOneInstance);

  // apply_edit may come back without a reply; that is answered as Ok, while a reply it does give,
  // refusals included, is passed on.
  const auto edited = [&](protocol::Edit edit) {
    std::optional<Reply> reply = edits_.apply_edit(std::move(edit));
    return reply ? std::move(*reply) : Reply{Reply::Ok{}};
  };
  if (const auto* reset = std::get_if<C::ComponentReset>(&command.value)) {
    // Checked before the iterator is advanced, since going past the end is undefined. With two
    // overrides, rows 0 and 1 are accepted and 2 is refused.
    if (reset->index >= instance->overrides.size()) return component_refusal(kOverrideRow);
    auto entry = instance->overrides.begin();
    std::advance(entry, static_cast<std::ptrdiff_t>(reset->index));
    return edited(protocol::Edit{protocol::Edit::ClearOverride{node->id, entry->first.path, entry->first.key}});
  }
  if (std::holds_alternative<C::ComponentResetAll>(command.value)) {
    if (!session_.open_scene()) return component_refusal(kComponentNoScene);
    // The whole list of clears is built before any is applied, so the loop does not walk the
    // overrides while they are being removed.
    std::vector<cmd::Command> clears;
    for (const auto& [entry, value] : instance->overrides) {
      (void)value;
      clears.push_back(cmd::ClearOverride{*session_.open_scene(), node->id, entry.path, entry.key});
    }
    // An instance without overrides is already in the wanted state, so the answer is Ok and no
    // empty batch is applied.
    if (clears.empty()) return Reply{Reply::Ok{}};
    // One batch makes the reset of all rows a single undo step; sending one edit for each row
    // would leave several.
    auto applied = document_.apply_command(cmd::Batch(std::move(clears)));
    if (!applied) return Reply::refused(applied.error().message());
    return Reply{Reply::Ok{}};
  }
  const auto& swap = std::get<C::ComponentSwap>(command.value);
  // Built anew from the document; the fingerprint check above is what ties the sent row to this
  // list.
  const std::vector<domain::SceneId> candidates = main_candidates();
  if (swap.index >= candidates.size()) return component_refusal(kMainRow);
  const domain::SceneId chosen = candidates[static_cast<std::size_t>(swap.index)];
  // Picking the main already in use succeeds without sending an edit.
  if (chosen == instance->scene) return Reply{Reply::Ok{}};
  return edited(protocol::Edit{protocol::Edit::SwapInstance{node->id, chosen}});
}

}  // namespace florn::renderer::window
