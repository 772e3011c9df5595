// Band creation, geometry and hit test, the common rebuild with the
// inspector's document section, activation, the inspector viewport and the
// visual states.

#include "ui/band/band.hpp"

#include <algorithm>
#include <unordered_set>

#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

using domain::Node;

namespace band_detail {

// The number passed differs for each kind and is never 0: 1 for the top bar up to 4 for a floating
// band. A reset passes the same values as the constructor did.
domain::Scene fresh_scene(BandKind kind) {
  return new_chrome_scene(kind == BandKind::TopBar ? "Native top bar" : "Chrome", static_cast<std::uint64_t>(kind) + 1);
}

// Whether every clipping ancestor of `id` holds the point.
bool clip_chain_holds(const Band& band, const NodeId& id, float x, float y) {
  // An unknown node counts as held, while a broken link further up counts as not held. The walk
  // starts at the parent, so the node's own clipping is not tested.
  const Node* node = band.scene.node(id);
  if (node == nullptr) return true;
  std::optional<NodeId> walk = node->parent;
  while (walk) {
    const Node* above = band.scene.node(*walk);
    if (above == nullptr) return false;
    if (const auto* frame = above->data.get_if<domain::Frame>(); frame != nullptr && frame->clips_content) {
      const auto box = band.bounds(*walk);
      if (!box || !box->contains(x, y)) return false;
    }
    walk = above->parent;
  }
  return true;
}

}  // namespace band_detail

Band::Band(BandKind kind_value) : kind(kind_value), scene(band_detail::fresh_scene(kind_value)) {}

// ---------------------------------------------------------------------------
// Geometry

std::optional<Rect> Band::bounds(const NodeId& id) const {
  // Positions are stored relative to the parent, so the loop adds up the chain to the root; the
  // node's own origin is added once and the ancestors' origins are not. A node at x 10 with origin
  // 2 in a parent at x 100 gives 112. One ancestor without a resolved entry leaves the whole
  // result empty.
  const auto entry = resolved.get(id);
  if (!entry) return std::nullopt;
  const Node* node = scene.node(id);
  if (node == nullptr) return std::nullopt;
  Rect rect{entry->x + entry->origin.x, entry->y + entry->origin.y, entry->width, entry->height};
  while (node->parent) {
    const auto parent_entry = resolved.get(*node->parent);
    if (!parent_entry) return std::nullopt;
    rect.x += parent_entry->x;
    rect.y += parent_entry->y;
    node = scene.node(*node->parent);
    if (node == nullptr) return std::nullopt;
  }
  return rect;
}

std::optional<NodeId> Band::control_at(float x, float y) const {
  // Searched from the back, so the topmost of overlapping controls wins.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const auto box = bounds(it->node);
    if (!box || !box->contains(x, y)) continue;
    // The inspector's column scrolls inside a clipping viewport, so a control scrolled out of view
    // still has bounds there and must not take the hit.
    if (kind == BandKind::Inspector && !band_detail::clip_chain_holds(*this, it->node, x, y)) continue;
    return it->node;
  }
  return std::nullopt;
}

// The pointer goes into `controls` and is dead once that vector changes, as it does in
// `reset_scene`.
const Control* Band::find_control(const NodeId& id) const {
  const auto it = std::ranges::find_if(controls, [&](const Control& c) { return c.node == id; });
  return it == controls.end() ? nullptr : &*it;
}

std::optional<ControlAction> Band::control_action(const NodeId& id) const {
  const Control* control = find_control(id);
  if (control == nullptr) return std::nullopt;
  return control->action;
}

// Hovering or pressing a scrub control shows on the field it changes; any other id, known or not,
// stands for itself.
NodeId Band::visual_target(const NodeId& id) const {
  const Control* control = find_control(id);
  if (control != nullptr) {
    if (const auto* scrub = std::get_if<ControlAction::ScrubNumber>(&control->action.kind)) return scrub->field;
  }
  return id;
}

// ---------------------------------------------------------------------------
// Rebuild

Palette Band::palette() const { return Palette::of(dark()); }

// Leaves focus, hover, press, disclosures and scroll offsets alone, so that
// `refocus_after_rebuild` can carry over what the new scene still has.
void Band::reset_scene() {
  sections.clear();
  controls.clear();
  visuals.clear();
  applied_looks.clear();
  roles.clear();
  focus_order.clear();
  scene = band_detail::fresh_scene(kind);
}

bool Band::rebuild(const BandModel& next, const Resources& resources) {
  if (kind == BandKind::TopBar) return rebuild_top_bar(next, resources);
  if (kind == BandKind::Inspector && next.selection) return rebuild_inspector(next, resources);
  // `needs_rebuild` forces a rebuild for changes the model does not show, such as a toggled
  // disclosure.
  if (!needs_rebuild && model && *model == next) return false;
  needs_rebuild = false;
  // Compares with the old model, so it has to come before `finish_rebuild` replaces it.
  if (model && model->dark != next.dark) icons = IconCache{};
  reset_scene();
  Builder builder(scene, roles, Palette::of(next.dark));

  struct Root {
    std::string_view role;
    float width;
    float padding;
    Token ground;
  };
  // These are the floating band's values; the left panel and the inspector replace them below. The
  // left panel gets only this filled root and no controls.
  Root root{"floating", floating_width(), 0.0F, Token::Card};
  if (kind == BandKind::LeftPanel) root = {"left-panel", 280.0F, 16.0F, Token::Card};
  if (kind == BandKind::Inspector) root = {"inspector", 280.0F, 16.0F, Token::Sidebar};
  const NodeId root_id =
      builder.frame(scene.root(), root.role, domain::LayoutDirection::Vertical, root.width, 0.0F, root.padding);
  (void)domain::set_fill(scene, root_id, {builder.palette.solid(root.ground)});

  if (kind == BandKind::Inspector) document_section(root_id, next);
  if (kind == BandKind::Floating && menu_items) {
    for (auto& [node, intent] : Menu::build(builder, root_id, "menu", *menu_items, 208.0F)) {
      controls.push_back({ControlAction{ControlAction::UseIntent{std::move(intent)}}, node, true});
    }
  }
  if (kind == BandKind::Floating) build_prototype_popup(builder, root_id, resources);
  finish_rebuild(next);
  return true;
}

// The order matters. Refocusing searches the new `focus_order`; the model must be stored before
// the visual states, which read the theme from it; and the looks are captured before any hover or
// press state is applied to the scene.
void Band::finish_rebuild(const BandModel& next) {
  focus_order.clear();
  for (const Control& control : controls) {
    if (control.focusable) focus_order.push_back(control.node);
  }
  refocus_after_rebuild();
  model = next.clone();
  needs_layout = true;
  if (editing) sync_field_text(editing_id);
  capture_visuals();
  apply_visual_states();
}

void Band::refocus_after_rebuild() {
  // Focus needs a control that is still focusable, while press and hover below only need their
  // node to exist. Clearing `editing` here also keeps `finish_rebuild` from syncing the text of a
  // field that is gone.
  if (focused && std::ranges::find(focus_order, *focused) == focus_order.end()) {
    focused.reset();
    editing = false;
  }
  if (pressed && scene.node(*pressed) == nullptr) pressed.reset();
  if (hovered && scene.node(*hovered) == nullptr) hovered.reset();
}

void Band::document_section(const NodeId& root, const BandModel& next) {
  // Takes the theme from `next`, since `model` still holds the previous one at this point.
  Builder builder(scene, roles, Palette::of(next.dark));
  inspector::edit_layout(builder, root, [](domain::AutoLayout& layout) {
    layout.padding.top = 0.0F;
    layout.gap = 0.0F;
  });
  using domain::LayoutDirection;
  const auto vertical = LayoutDirection::Vertical;
  // 248 is the root's 280 less its padding of 16 on each side. With the gaps set to 0, the
  // vertical spacing comes from the fixed-height space frames alone.
  const NodeId document = builder.frame(root, "inspector/document", vertical, 248.0F, 0.0F, 0.0F);
  inspector::edit_layout(builder, document, [](domain::AutoLayout& layout) { layout.gap = 0.0F; });
  builder.frame(document, "inspector/document/header-space", vertical, 248.0F, 34.0F, 0.0F);
  const NodeId header_row = builder.frame(document, "inspector/document/header-row", vertical, 248.0F, 16.0F, 0.0F);
  Label::build(builder, header_row, "inspector/document/header", Label{"Document", false});
  builder.frame(document, "inspector/document/control-space", vertical, 248.0F, 10.0F, 0.0F);
  const NodeId content = builder.frame(document, "inspector/document/content", vertical, 248.0F, 0.0F, 0.0F);
  // An index past the end shows a dash; this covers an empty list too, as 0 < 0 is false.
  const std::string scene_name =
      next.active_scene < next.scene_names.size() ? next.scene_names[next.active_scene] : "\u2014";
  builder.labelled_field(content, "inspector/document/theme", "Theme", 248.0F, "System", true);
  builder.labelled_field(content, "inspector/document/canvas", "Canvas", 248.0F, "canvas", false);
  builder.labelled_field(content, "inspector/document/scene", "Scene", 248.0F, scene_name, true);
  builder.frame(document, "inspector/document/bottom-space", vertical, 248.0F, 16.0F, 0.0F);
}

bool Band::rebuild_top_bar(const BandModel& next, const Resources& resources) {
  if (!needs_rebuild && model && *model == next) return false;
  needs_rebuild = false;
  if (model && model->top_bar.dark != next.top_bar.dark) icons = IconCache{};
  // The builder works on a copy of the band's numbers and disclosures. Only the numbers are
  // written back afterwards, replacing the old offsets entirely, so an entry the builder removed
  // is gone.
  top_bar::State state;
  for (const auto& [id, value] : scroll_offsets) state.numbers.emplace(id, value);
  for (const auto& [id, value] : disclosures) state.tool_overrides.emplace(id, value);
  state.open_menu = menu_owner;
  reset_scene();
  Builder builder(scene, roles, Palette::of(next.top_bar.dark));
  for (top_bar::Control& control : top_bar::build(builder, next.top_bar, state, icons, resources)) {
    controls.push_back({ControlAction{ControlAction::UseIntent{std::move(control.intent)}}, control.id,
                        control.enabled});
  }
  scroll_offsets.clear();
  for (const auto& [id, value] : state.numbers) scroll_offsets.emplace(id, value);
  finish_rebuild(next);
  return true;
}

// ---------------------------------------------------------------------------
// Activation and the inspector viewport

std::vector<Intent> Band::activate(const NodeId& id) {
  const Control* control = find_control(id);
  if (control == nullptr) return {};
  if (const auto* use = std::get_if<ControlAction::UseIntent>(&control->action.kind)) {
    // Cloned because the control keeps its own intent for the next activation.
    Intent copy = use->intent.clone();
    if (const auto* toggle = copy.get_if<Intent::ToggleDisclosure>()) {
      const auto it = disclosures.find(toggle->disclosure);
      // A disclosure without an entry counts as expanded, so the first toggle stores false and the
      // second stores true.
      const bool expanded = it == disclosures.end() || it->second;
      disclosures.insert_or_assign(toggle->disclosure, !expanded);
      needs_rebuild = true;
    }
    // The owner recorded here is what `apply_visual_states` uses to mark a popup's role entry as
    // open.
    if (const auto* menu = copy.get_if<Intent::ShowContextMenu>()) menu_owner = menu->anchor;
    return {std::move(copy)};
  }
  if (std::holds_alternative<ControlAction::ScrubNumber>(control->action.kind)) return {};
  begin_text_edit(id);
  return {};
}

// Puts the inspector column into a clipping frame of the host's size and shifts it by the scroll
// offset. A rebuild that resets the scene removes that frame, so the first call afterwards makes
// it again; later calls only adjust it.
void Band::apply_viewport() {
  if (!viewport) return;
  const NodeId column = role_id("inspector");
  if (scene.node(column) == nullptr) return;
  const NodeId view = role_id("inspector/viewport");
  const auto [width, height] = *viewport;
  if (scene.node(view) == nullptr) {
    Builder builder(scene, roles, palette());
    builder.frame(scene.root(), "inspector/viewport", domain::LayoutDirection::Vertical, width, height, 0.0F);
    (void)domain::set_auto_layout(scene, view, std::nullopt);
    (void)domain::set_clips_content(scene, view, true);
    // Relies on the `frame` call above having added the view's role entry.
    roles.get_mut(view)->kind = RoleKind::Clip;
    (void)scene.reparent(column, view, 0);
  }
  // Written only where they differ, so an unchanged viewport leaves the
  // scene as stored and its layout can be carried over.
  const auto* frame = scene.node(view)->data.get_if<domain::Frame>();
  if (frame == nullptr || frame->size != base::Vec2{width, height}) {
    (void)domain::set_size(scene, view, base::Vec2{width, height});
  }
  const float grey = (dark() ? 23.0F : 250.0F) / 255.0F;
  const std::vector<domain::Paint> ground{solid_paint(domain::Rgba{grey, grey, grey, 1.0F})};
  // The node is looked up again because setting the size may have replaced the data `frame`
  // pointed to.
  if (frame = scene.node(view)->data.get_if<domain::Frame>(); frame == nullptr || frame->fill != ground) {
    (void)domain::set_fill(scene, view, ground);
  }
  // With content 900 high in a view of 600, a scroll of 400 becomes 300; content shorter than the
  // view gives a limit of 0, not a negative one.
  scroll = std::min(scroll, std::max(content_height - height, 0.0F));
  move_node(scene, column, 0.0F, -scroll);
}

// ---------------------------------------------------------------------------
// Visual states

void Band::capture_visuals() {
  std::unordered_set<NodeId> focusable;
  for (const Control& control : controls) {
    if (control.focusable) focusable.insert(control.node);
  }
  visuals = Visual::capture_all(scene, roles, focusable);
  // The records describe looks applied from the earlier capture; keeping them would make
  // `apply_visual_states` skip the new ones.
  applied_looks.clear();
}

void Band::apply_visual_states() {
  const bool dark = this->dark();
  const Palette colours = Palette::of(dark);
  // Applying a look may add or remove nodes; the count is compared at the end to decide whether a
  // layout is needed.
  const std::size_t count = scene.nodes().size();
  const std::optional<NodeId> hover = hovered ? std::optional(visual_target(*hovered)) : std::nullopt;
  const std::optional<NodeId> press = pressed ? std::optional(visual_target(*pressed)) : std::nullopt;
  // Sorted once and searched, rather than hashed into a set on every call.
  std::vector<NodeId> focusable;
  focusable.reserve(controls.size());
  for (const Control& control : controls) {
    if (control.focusable) focusable.push_back(control.node);
  }
  std::ranges::sort(focusable);
  for (const auto& [id, look] : visuals) {
    RoleEntry* entry = roles.get_mut(id);
    const bool in_focus_set = std::ranges::binary_search(focusable, id);
    if (entry == nullptr && !in_focus_set) continue;
    // An enabled entry outside the focusable set is skipped, but a disabled one goes on, so that
    // its look is applied too.
    if (entry != nullptr && !entry->disabled && !in_focus_set) continue;
    // Set before the comparison with the last record, so that opening or closing a popup counts as
    // a change and its look is applied again.
    if (entry != nullptr && entry->kind == RoleKind::Popup) entry->open = tri(menu_owner == id);
    // The last flag is set when the focus came from a press, and only while that same control
    // still has the focus.
    const VisualState state{hover == id, press == id, focused == id, focused == id && pressed_focus == id};
    // A focusable look without a role entry has no record to compare.
    if (entry == nullptr) {
      Visual::apply(look, scene, roles, id, colours, state);
      continue;
    }
    const auto last = applied_looks.find(id);
    // Compared in place: a record made for the comparison would copy the
    // entry's texts for every look.
    if (last != applied_looks.end() && last->second.state == state && last->second.entry == *entry &&
        last->second.dark == dark) {
      continue;
    }
    Visual::apply(look, scene, roles, id, colours, state);
    // The entry is read again because applying the look may change it; the record must hold the
    // entry as it was left, or the next comparison would not match.
    if (const RoleEntry* applied = roles.get(id)) applied_looks.insert_or_assign(id, AppliedLook{state, *applied, dark});
  }
  if (scene.nodes().size() != count) needs_layout = true;
}

}  // namespace florn::ui
