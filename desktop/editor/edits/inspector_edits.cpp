// Inspector edits: one property change over the selection, translated node
// by node and applied as one batch (one undo step), or refused whole.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/edits/rules/edit_rules.hpp"
#include "editor/exports/inspector_exports.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/canvas/icons/icon_table.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

namespace {

using P = protocol::Property;

constexpr std::string_view kNoScene = "no scene is open";
constexpr std::string_view kNoSelection = "no current selection to edit";
constexpr std::string_view kEffects2d = "effects require a 2D selection";
constexpr std::string_view kCornerUnsupported = "corner radius is unsupported by the selection";
constexpr std::string_view kNoFixedBox = "proportional resizing requires a nonzero fixed-size box";
constexpr std::string_view kUnavailable = "this edit is not available in this build";

// The edit builders answer only with edits or nothing, so the reason for a refusal is chosen here
// by group and not by the exact cause. A new enumerator needs its own case: falling out of the
// switch reaches std::unreachable, which is undefined behaviour.
std::string_view group_refusal(PropertyGroup group) {
  switch (group) {
    case PropertyGroup::Constraints:
      return "constraints require children outside auto layout";
    case PropertyGroup::Effects:
      return "effect position, parameter or kind is unsupported";
    case PropertyGroup::Text:
      return "text properties require a text selection and a valid value";
    case PropertyGroup::NodeProperties:
      return "selection no longer supports the correction";
    case PropertyGroup::PaintsAndStrokes:
      return "paint stack position or kind is unsupported by the selection";
    case PropertyGroup::Action:
      return kUnavailable;
  }
  std::unreachable();
}

protocol::Reply refused(std::string_view text) { return protocol::Reply::refused(std::string(text)); }

// These four need a selection that supports corner radii, which is checked before any edit is
// built.
bool is_single_corner(const P& property) {
  return std::holds_alternative<P::RadiusTopLeft>(property.value) ||
         std::holds_alternative<P::RadiusTopRight>(property.value) ||
         std::holds_alternative<P::RadiusBottomRight>(property.value) ||
         std::holds_alternative<P::RadiusBottomLeft>(property.value);
}

// These two are checked against the fixed-size rule and are the only ones for which the world
// transform is read.
bool is_proportional(const P& property) {
  return std::holds_alternative<P::ProportionalWidth>(property.value) ||
         std::holds_alternative<P::ProportionalHeight>(property.value);
}

// Whether the change hides or locks nodes, so that the selection must let
// go of them afterwards.
bool conceals(const P& property) {
  // The two flags point opposite ways: visible conceals when turned off, locked when turned on.
  // Showing or unlocking therefore answers false and skips the clean-up after the batch.
  if (const auto* visible = std::get_if<P::Visible>(&property.value)) return !visible->on;
  if (const auto* locked = std::get_if<P::Locked>(&property.value)) return locked->on;
  return false;
}

}  // namespace

// Takes its own path because it creates a node instead of changing the selected ones, so it works
// with an empty selection too.
protocol::Reply InspectorEdits::place_catalog_icon(const protocol::Property::PlaceIcon& icon) {
  // The position only means something for the view it was picked from, so a request carrying
  // another fingerprint is turned away before the index is read.
  if (icon.view != panel_controller_.context_fingerprint()) return refused("icon library view is stale");
  const std::span<const icons::IconEntry> catalog = icons::icon_table();
  // Valid positions run from 0 to size - 1; this check also makes the narrowing cast and the
  // lookup below sound.
  if (icon.position >= catalog.size()) return refused(fmt::format("no icon at catalog index {}", icon.position));
  protocol::Edit::NewIcon made;
  made.index = std::numeric_limits<std::uint64_t>::max();
  // Half of the 24 unit size is taken off so that the icon's middle, not its corner, meets the
  // camera centre: a centre of (100, 60) puts the corner at (88, 48).
  made.x = context_.view.camera.center.x - 12.0F;
  made.y = context_.view.camera.center.y - 12.0F;
  made.size = 24.0F;
  made.colour = domain::Rgba{0, 0, 0, 1};
  made.icon = std::string(catalog[static_cast<std::size_t>(icon.position)].name);
  std::optional<protocol::Reply> reply = edits_.apply_edit(protocol::Edit{std::move(made)});
  if (!reply) return protocol::Reply{protocol::Reply::Ok{}};
  // The placed icon becomes the selection.
  if (const auto* state = std::get_if<protocol::Reply::State>(&reply->value); state && !state->events.empty()) {
    // The new node's id can arrive in two shapes, in the first event of a state reply or as the
    // first node of a batched one. With neither, the selection stays as it was and the reply is
    // still handed back.
    if (const auto* node = std::get_if<protocol::Event::Node>(&state->events.front().value)) {
      selection_.select_only(node->node->handle);
    }
  } else if (const auto* batched = std::get_if<protocol::Reply::Batched>(&reply->value);
             batched && !batched->nodes.empty()) {
    selection_.select_only(batched->nodes.front());
  }
  return std::move(*reply);
}

// Sorts the request by who serves it. Properties with a handler of their own leave first; what
// remains is classed by property_group and applied to the selection.
protocol::Reply InspectorEdits::apply_inspector_edit(protocol::Property property) {
  // The agent's activity is the control handling's: a toast, not an edit.
  if (std::holds_alternative<P::AgentActivity>(property.value)) {
    // The property is moved away here, which is fine only because this branch returns at once.
    return requests_.control(protocol::Request{protocol::Command{protocol::Command::SetProperty{std::move(property)}}});
  }
  if (const auto* icon = std::get_if<P::PlaceIcon>(&property.value)) return place_catalog_icon(*icon);
  if (const auto* publish = std::get_if<P::ExportPublish>(&property.value)) return exports_.publish_inspector_export(*publish);
  if (std::holds_alternative<P::ExportAdd>(property.value) || std::holds_alternative<P::ExportRemove>(property.value) ||
      std::holds_alternative<P::ExportSetting>(property.value)) {
    return exports_.edit_inspector_exports(property);
  }
  if (std::holds_alternative<P::ThemeList>(property.value) || std::holds_alternative<P::ThemeApply>(property.value) ||
      std::holds_alternative<P::ThemeCreate>(property.value) ||
      std::holds_alternative<P::ThemeImport>(property.value) ||
      std::holds_alternative<P::ThemeExport>(property.value)) {
    return apply_theme_action(property);
  }
  const PropertyGroup group = property_group(property);
  // The actions that have a handler were served above, so one that gets this far has nobody to
  // carry it out.
  if (group == PropertyGroup::Action) return refused(kUnavailable);
  return apply_selection_edit(property, group);
}

// Works in two phases: first every selected node is checked and its edits are collected, then the
// whole list is sent as one batch. The document is not touched before that call, so any earlier
// return leaves it unchanged.
protocol::Reply InspectorEdits::apply_selection_edit(const protocol::Property& property, PropertyGroup group) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return refused(kNoScene);
  if (session_.selection().empty()) return refused(kNoSelection);
  std::vector<const domain::Node*> nodes;
  nodes.reserve(session_.selection().size());
  for (const domain::NodeId& id : session_.selection()) {
    const domain::Node* node = scene->node(id);
    // One missing node, or the scene root in the selection, refuses the edit for all the nodes
    // instead of skipping that one.
    if (node == nullptr || id == scene->root()) return refused(kNoSelection);
    nodes.push_back(node);
  }
  if (group == PropertyGroup::Effects && scene->kind() != domain::SceneKind::TwoD) return refused(kEffects2d);
  // The rule sees all the selected nodes together, which is why they were gathered before this
  // point.
  if (is_single_corner(property) && !rules::corner_radius_supported(nodes)) {
    return refused(kCornerUnsupported);
  }
  if (is_proportional(property) && !rules::proportional_resizing_supported(nodes)) {
    return refused(kNoFixedBox);
  }

  // "text resize" reads the size each node is drawn at now.
  std::shared_ptr<const domain::layout::Resolved> resolved;
  if (std::holds_alternative<P::TextResize>(property.value)) {
    // The layout is worked out from the scene as drawn, not as stored, and once for the whole
    // selection instead of once per node.
    const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
    resolved = layout::of(*drawn);
  }
  // Only proportional resizing reads the world transform: the size the
  // person sees.
  const bool flat = scene->kind() == domain::SceneKind::TwoD && is_proportional(property);
  std::vector<protocol::Edit> edits;
  edits.reserve(session_.selection().size());
  for (const domain::NodeId& id : session_.selection()) {
    // For other properties the transform is left empty, so a builder must not count on having it.
    const SelectedNode selected{id, flat ? stored_world_transform(*scene, id) : std::nullopt};
    std::optional<std::vector<protocol::Edit>> made;
    switch (group) {
      case PropertyGroup::Constraints:
      case PropertyGroup::NodeProperties: {
        std::optional<protocol::Edit> edit = group == PropertyGroup::Constraints
                                                 ? constraint_edit(selected, property, *scene)
                                                 : core_property_edit(selected, property, *scene);
        // A builder that returns nothing leaves made empty, and the check after the switch turns
        // that into the group's refusal.
        if (edit) made.emplace().push_back(std::move(*edit));
        break;
      }
      case PropertyGroup::Text: {
        std::optional<base::Vec2> box;
        if (resolved) {
          // The box stays empty when the layout has no entry for the node, and the text builder
          // receives it that way.
          if (const auto frame = resolved->get(id)) box = base::Vec2{frame->width, frame->height};
        }
        made = text_property_edits(selected, property, *scene, session_.document(), box);
        break;
      }
      case PropertyGroup::Effects:
        made = effect_property_edits(selected, property, *scene, session_.document());
        break;
      case PropertyGroup::PaintsAndStrokes:
        made = paint_property_edits(selected, property, *scene, session_.document());
        break;
      case PropertyGroup::Action:
        // The caller turns this group away already; the case keeps the switch complete.
        return refused(kUnavailable);
    }
    // Whole or not at all: if the second of three nodes cannot take the change, the edits already
    // collected for the first are dropped with the list.
    if (!made) return refused(group_refusal(group));
    // A node may add several edits, so the list can grow past the reserved size and its positions
    // do not match those of the selection.
    for (protocol::Edit& edit : *made) edits.push_back(std::move(edit));
  }

  // From here the scene and node pointers gathered above may be out of date, so the code below
  // asks the session again instead of using them.
  std::optional<protocol::Reply> reply = edits_.inspector_batch(std::move(edits));
  if (!reply) return protocol::Reply{protocol::Reply::Ok{}};
  // A refused batch hid or locked nothing, so the selection is left alone in that case.
  if (std::holds_alternative<protocol::Reply::Refused>(reply->value) || !conceals(property)) return std::move(*reply);
  // The selection, the hovered node and the entered container let go of
  // what is now hidden or locked, as after the same edit sent on its own.
  if (const std::optional<domain::SceneId> open = session_.open_scene()) {
    // Comes before the refresh, so that whatever follows the document sees the selection already
    // trimmed.
    edits_.forget_concealed_nodes(*open);
    document_.document_changed();
  }
  return std::move(*reply);
}

}  // namespace florn::renderer::window
