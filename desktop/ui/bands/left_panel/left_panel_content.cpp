// The Layers tab: change detection, selection reveal, expansion, scrolling
// and windowing of the rows, and every node of the scene list and layer
// tree, with the rename field, drag preview and drop indicator.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/menu.hpp"
#include "ui/widgets/text_field.hpp"
#include "ui/widgets/text_fit.hpp"

namespace florn::ui::left_panel {

using domain::Frame;
using domain::NodeData;

namespace content_detail {

// The mask flag wins over the kind, so a masked scene instance gets "crop" and not "diamond".
// SceneInstance and Diamond share one icon name; build_row tells them apart by other means.
std::string_view icon_name(const LayerRow& row) {
  if (row.mask) return "crop";
  switch (row.kind) {
    case LayerKind::Note: return "message-square";
    case LayerKind::Frame: return "frame";
    case LayerKind::Text: return "type";
    case LayerKind::Path: return "pen-tool";
    case LayerKind::Image: return "image";
    case LayerKind::Group: return "folder";
    case LayerKind::SceneInstance:
    case LayerKind::Diamond: return "diamond";
  }
  // The switch has no default, so each LayerKind needs its own case above: a value without one
  // would reach this line, which is undefined behaviour.
  std::unreachable();
}

// A frame without fill at (x, y); clipping as asked.
NodeId part_frame(Builder& builder, const NodeId& parent, const std::string& role, float x, float y, float width,
                  float height, bool clips) {
  Frame frame = Frame::with_size(width, height);
  frame.fill.clear();
  frame.clips_content = clips;
  const NodeId id = builder.insert(parent, role, NodeData{frame});
  move_node(builder.scene, id, x, y);
  return id;
}

// Compares node ids and their order only, and lists of different length are unequal. A changed
// name, lock or selection flag therefore leaves the result true, and indexes into the old rows
// still fit the new ones.
bool same_nodes(const std::vector<LayerRow>& before, const std::vector<LayerRow>& after) {
  return std::ranges::equal(before, after, [](const LayerRow& a, const LayerRow& b) { return a.node == b.node; });
}

// The selection is the same while the same nodes are selected, in row
// order, whatever rows came or went beside them.
bool selection_equal(const LeftPanelModel& before, const LeftPanelModel& after) {
  // Coming from another tab counts as a changed selection, so the return to the layers reveals the
  // selected row again.
  if (before.tab != 0) return false;
  auto b = before.rows.begin();
  auto a = after.rows.begin();
  const auto next_selected = [](auto at, auto end) {
    return std::find_if(at, end, [](const LayerRow& row) { return row.selected; });
  };
  // Walks both lists at once, stopping at selected rows only. With A and C selected, rows [A, C]
  // and [A, B, C] compare equal as long as B is not selected, though C has moved from index 1 to
  // 2.
  for (;;) {
    b = next_selected(b, before.rows.end());
    a = next_selected(a, after.rows.end());
    // When either list runs out, the selections match only if the other has no selected row left
    // as well.
    if (b == before.rows.end() || a == after.rows.end()) return b == before.rows.end() && a == after.rows.end();
    if (b->node != a->node) return false;
    ++b;
    ++a;
  }
}

// Translates the row indexes used as keys from the old list to the new one by way of the node.
// With {0: false} and one layer inserted on top, the result is {1: false}. A choice whose node is
// no longer in the list is dropped.
std::unordered_map<std::size_t, bool> carried_expansion(const std::vector<LayerRow>& before,
                                                        const std::vector<LayerRow>& after,
                                                        const std::unordered_map<std::size_t, bool>& expanded) {
  std::unordered_map<NodeId, std::size_t> index_of;
  index_of.reserve(after.size());
  for (std::size_t i = 0; i < after.size(); ++i) index_of.emplace(after[i].node, i);
  std::unordered_map<std::size_t, bool> carried;
  for (const auto& [row, open] : expanded) {
    // A key beyond the old rows has no node to follow, and indexing with it would read out of
    // bounds.
    if (row >= before.size()) continue;
    if (const auto found = index_of.find(before[row].node); found != index_of.end()) carried[found->second] = open;
  }
  return carried;
}

}  // namespace content_detail

// A focus target that has no row yields an empty optional, which is unequal to every index.
bool LeftPanel::is_focus_row(std::size_t row) const { return focus && focus->row() == row; }

// Returns false only when nothing had to be done. Until step 11 the member model still holds the
// previous model, and the steps before that compare it with new_model, so storing the new one
// earlier would hide every change. Later steps read what earlier ones wrote: expansion decides the
// visible rows, these decide the scroll range, and the scroll decides which rows are built.
bool LeftPanel::rebuild(const LeftPanelModel& new_model, const Resources& resources) {
  // 1. Unchanged.
  if (!needs_rebuild && model && *model == new_model) return false;
  // 2. Theme.
  if (model && model->dark != new_model.dark) icon_cache.clear();
  // 3. View change: gestures in flight end, transient state goes.
  if (model && (model->scene_key != new_model.scene_key || model->tab != new_model.tab)) {
    // The abort is queued rather than returned, since rebuild answers only with a bool; the
    // panel's next answer to an event carries it.
    if (rename) {
      pending_intents.emplace_back(Intent::AbortGesture{});
      rename.reset();
    }
    if (drag) {
      pending_intents.emplace_back(Intent::AbortGesture{});
      drag.reset();
    }
    drop.reset();
    pressed.reset();
    focus.reset();
    hovered_row.reset();
    search_focused = false;
    pending_component.reset();
    // Expansion is keyed by row index, which means nothing in another scene. A mere tab change
    // keeps these choices.
    if (model->scene_key != new_model.scene_key) {
      expanded.clear();
      anchor.reset();
    }
  }
  // 4. Catalogues.
  if (new_model.tab != 0) {
    // Other tabs leave here, so the row lists computed below are not refreshed for them.
    rebuild_catalog(new_model, resources);
    return true;
  }
  const std::vector<LayerRow>& rows = new_model.rows;
  const bool same_scene = model && model->scene_key == new_model.scene_key;
  // A row keeps what was chosen for it through an edit that adds, removes
  // or moves rows before it: the choice follows the node the row shows.
  const bool rows_moved = same_scene && !content_detail::same_nodes(model->rows, rows);
  // Has to run before the reveal in step 5, which writes keys that are already indexes into the
  // new rows.
  if (rows_moved && !expanded.empty()) expanded = content_detail::carried_expansion(model->rows, rows, expanded);
  // 5. Selection, revealed when it changed.
  const bool changed = !model || !content_detail::selection_equal(*model, new_model);
  // Indexes are collected again even when the same nodes stay selected, because their rows may
  // have moved. Going through the rows in order leaves selected_rows ascending, which the binary
  // search in build_row depends on.
  if (changed || !same_scene || rows_moved) {
    selected_rows.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].selected) selected_rows.push_back(i);
    }
    // Ancestors are opened only for a changed selection; otherwise a parent closed by hand over a
    // selected child would spring open on the next rebuild.
    if (changed) {
      for (const std::size_t i : selected_rows) {
        // Walks back to the nearest shallower row, which is the parent, then on from there to its
        // parent. For a row 32 at depth 2 with row 31 at depth 1 and row 30 at depth 0, it opens
        // 31, then 30, and stops at depth 0.
        std::uint64_t depth = rows[i].depth;
        for (std::size_t j = i; j-- > 0 && depth > 0;) {
          if (rows[j].depth < depth) {
            expanded[j] = true;
            depth = rows[j].depth;
          }
        }
      }
    }
  }
  // 6. Visible rows.
  visible_rows.clear();
  // SIZE_MAX marks a row hidden under a collapsed ancestor; check for it before using a position
  // for geometry.
  position_of_row_.assign(rows.size(), SIZE_MAX);
  std::optional<std::uint64_t> collapsed_depth;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Skips everything deeper than the collapsed row; the first row at its depth or above ends the
    // skipping. With row 0 closed and depths 0, 1, 0, the visible rows are 0 and 2.
    if (i > 0 && collapsed_depth && rows[i].depth > *collapsed_depth) continue;
    collapsed_depth.reset();
    position_of_row_[i] = visible_rows.size();
    visible_rows.push_back(i);
    const auto override_value = expanded.find(i);
    // A choice stored in expanded beats the model's own flag.
    const bool open = override_value != expanded.end() ? override_value->second : rows[i].expanded;
    if (rows[i].has_children && !open) collapsed_depth = rows[i].depth;
  }
  // 7. Geometry (the model's scene count decides where rows start).
  const float top = 51.0F + kScenePitch * static_cast<float>(new_model.scenes.size());
  const float view = viewport();
  // 8. Reveal the first selected row.
  if (changed && !selected_rows.empty() && !visible_rows.empty()) {
    // Scrolls by the least amount that shows the row whole: up to its top edge, or down until its
    // bottom edge meets the end of the view. Being tied to a changed selection, it does not undo a
    // later scroll by hand.
    if (const std::size_t p = position_of_row_[selected_rows.front()]; p != SIZE_MAX) {
      const float z = kRowPitch * static_cast<float>(p) + top;
      if (scroll > z) {
        scroll = z;
      } else if (z + kRowPitch > scroll + view) {
        scroll = z + kRowPitch - view;
      }
    }
  }
  // 9. Clamp.
  const float content = kRowPitch * static_cast<float>(visible_rows.size()) + top + 36.0F;
  // The inner maximum keeps the upper limit at 0 when the content is shorter than the view. With
  // two scenes, no rows and a view of 19, the content is 111 + 36 = 147, so a scroll of 1000
  // becomes 128.
  scroll = std::min(std::max(0.0F, content - view), std::max(0.0F, scroll));
  // 10. Window: the rows near the viewport, then the rows in use.
  built_rows.clear();
  const float first_y = top - scroll;
  // Computes the first candidate directly instead of testing every row above the view. The floor
  // may start one row early, which the check inside the loop filters out; the maximum keeps a
  // negative value from being converted to an unsigned index.
  const auto first = static_cast<std::size_t>(
      std::max(0.0F, std::floor((-kRowMargin - kRowPitch - first_y) / kRowPitch)));
  for (std::size_t p = first; p < visible_rows.size(); ++p) {
    const float y = kRowPitch * static_cast<float>(p) + first_y;
    if (y >= view + kRowMargin) break;
    if (y + kRowPitch >= -kRowMargin) built_rows.push_back(visible_rows[p]);
  }
  // Adds a row outside the window unless it is stale, hidden or already there. Such rows go to the
  // end, so built_rows is not necessarily in ascending order.
  const auto add_row = [&](std::optional<std::size_t> row) {
    if (!row || *row >= rows.size() || position_of_row_[*row] == SIZE_MAX) return;
    if (std::find(built_rows.begin(), built_rows.end(), *row) == built_rows.end()) built_rows.push_back(*row);
  };
  add_row(rename ? std::optional<std::size_t>(rename->row) : std::nullopt);
  add_row(focus ? focus->row() : std::nullopt);
  add_row(drag ? std::optional<std::size_t>(drag->row) : std::nullopt);
  // 11. Drop target (read against the new model).
  model = new_model;
  // Runs after the visible rows and the scroll are final, so a drag held still gets a fresh target
  // when the list changes under it.
  if (drag && pointer_at) drop = drop_target_at(pointer_at->x, pointer_at->y);
  // 12–14. The scene.
  build_layers(new_model, resources);
  // 15. Store.
  capture_visuals();
  needs_rebuild = false;
  needs_layout = true;
  return true;
}

// Builds the whole scene anew, so nothing from the previous build carries over. Rows come before
// the rename field and drag preview because those find their row's nodes by role name.
void LeftPanel::build_layers(const LeftPanelModel& new_model, const Resources& resources) {
  scene = new_chrome_scene("Left panel", kLeftPanelSeed);
  roles.clear();
  Builder builder(scene, roles, Palette::of(new_model.dark));
  const NodeId panel = build_tabs(builder, new_model.dark, 0);
  const Palette& palette = builder.palette;
  const float view = viewport();

  const NodeId layers = builder.bordered_rect(panel, "left-panel/layers", palette.rgb(Token::Sidebar), 0.0F,
                                              kTabStripHeight, kPanelWidth, view, false);
  builder.register_role(layers, "Layers and scenes", RoleKind::Clip);
  builder.text(layers, "left-panel/scenes/header", 16.0F, 13.0F - scroll, 11.0F, "SCENES",
               palette.rgb(Token::MutedForeground));
  const NodeId add = content_detail::part_frame(builder, layers, "left-panel/scenes/add", 240.0F, 5.0F - scroll,
                                                24.0F, 24.0F, true);
  (void)domain::set_opacity(scene, add, 0.5F);
  place_icon(builder, add, "left-panel/scenes/add/glyph", "plus", 8.0F, 6.0F, 8.17F, 8.17F, true, resources,
             icon_cache);
  RoleEntry add_entry = RoleEntry::named("Add scene", RoleKind::Button);
  add_entry.disabled = true;
  roles.insert(add, std::move(add_entry));

  for (std::size_t k = 0; k < new_model.scenes.size(); ++k) {
    const SceneRow& row = new_model.scenes[k];
    const float y = kScenePitch * static_cast<float>(k) + kSceneHeaderHeight - scroll;
    // The focused scene row is built even far outside the view, as is the focused layer row.
    const bool near = y < view + kRowMargin && y + kRowPitch >= -kRowMargin;
    const bool focused = focus && focus->kind == LeftPanelTarget::Kind::Scene && focus->index == k;
    if (!near && !focused) continue;
    const std::string role = fmt::format("left-panel/scene/{}", k);
    const NodeId id = row_frame(builder, layers, role, row.active);
    move_node(scene, id, 8.0F, y);
    place_icon(builder, id, role + "/glyph", row.three_d ? "box" : "file", 8.0F, 8.165F, 9.33F, 11.67F, true,
               resources, icon_cache);
    // Only the drawn text is shortened; the role entry below keeps the full name.
    builder.text(id, role + "/name", 30.0F, 6.0F, 13.0F, clipped_line(row.name, kPanelWidth - 38.0F, 13.0F),
                 palette.rgb(Token::Foreground));
    RoleEntry entry = RoleEntry::named(row.name, RoleKind::ListRow);
    entry.active = tri(row.active);
    entry.selected = tri(row.active);
    roles.insert(id, std::move(entry));
  }

  const NodeId tree = Builder::placed_frame(scene, roles, layers, "left-panel/tree", 0.0F, 0.0F, kPanelWidth, view);
  builder.register_role(tree, "Layers", RoleKind::Tree);
  // Each position is valid here, because built_rows takes rows from visible_rows or through
  // add_row, which refuses hidden ones.
  for (const std::size_t row : built_rows) build_row(builder, tree, new_model, row, position_of_row_[row], resources);

  // Rename field: only over a row that was built.
  if (rename && session) {
    const std::size_t r = rename->row;
    const NodeId name_frame = role_id(fmt::format("left-panel/row/{}/name", r));
    // Null when the renamed row is hidden under a collapsed parent. The field is then left out
    // while the rename itself goes on.
    if (const Frame* frame = payload_of<Frame>(scene, name_frame)) {
      const float width = frame->size.x;
      (void)domain::set_visible(scene, role_id(fmt::format("left-panel/row/{}/name/value", r)), false);
      (void)domain::set_clips_content(scene, name_frame, false);
      const std::string field = fmt::format("left-panel/row/{}/rename", r);
      const NodeId id = TextField::build(builder, name_frame, field, session->text(), width);
      (void)domain::set_size(scene, id, base::Vec2{width, 22.0F});
      // The field is 22 high and starts at -1 in a name frame 20 high, so it sticks out by one at
      // the top and bottom. That is why clipping was turned off on the name frame.
      move_node(scene, id, 0.0F, -1.0F);
      (void)domain::set_fill(scene, id, {palette.solid(Token::Card)});
      if (RoleEntry* entry = roles.get_mut(id)) entry->no_tooltip = true;
      if (const auto look = Visual::capture(scene, id)) {
        Visual::apply(*look, scene, roles, id, palette, VisualState{false, false, true});
      }
      const NodeId value = role_id(field + "/value");
      (void)domain::set_text_spans(scene, value,
                                   {chrome_span(session->text(), "Inter", 12.5F, palette.rgba(Token::Foreground))});
      move_node(scene, value, 0.0F, 3.0F);
    }
  }

  // Drag preview: the dragged row dimmed, following the pointer.
  if (drag) {
    const NodeId row = role_id(fmt::format("left-panel/row/{}", drag->row));
    if (RoleEntry* entry = roles.get_mut(row)) entry->dimmed = true;
    const domain::Node* node = scene.node(row);
    // The row may not have been built, for instance when it is hidden, so the node can be null.
    if (node != nullptr && pointer_at && pressed) {
      // The offset is the full distance from the press point, added to the row's freshly built
      // place, so it does not build up over rebuilds. A press at y 50 with the pointer now at 54
      // shifts the row by 4.
      domain::Transform3 moved = node->transform;
      moved.translation.x += pointer_at->x - pressed->x;
      moved.translation.y += pointer_at->y - pressed->y;
      (void)domain::set_transform(scene, row, moved);
    }
  }

  if (drop) {
    // The drop's y is in content coordinates, hence the scroll is subtracted as for the rows.
    DropIndicator::build(builder, layers, "left-panel/drop-indicator",
                         DropIndicator{static_cast<std::uint32_t>(drop->depth), drop->y - scroll, drop->inside});
  }
}

// The index i picks the data and names the roles, while position alone sets the height on screen.
// Closing a row above therefore moves this one without changing its role names.
void LeftPanel::build_row(Builder& builder, const NodeId& tree, const LeftPanelModel& new_model, std::size_t i,
                          std::size_t position, const Resources& resources) {
  const LayerRow& row = new_model.rows[i];
  const Palette& palette = builder.palette;
  const float top = 51.0F + kScenePitch * static_cast<float>(new_model.scenes.size());
  const float y = kRowPitch * static_cast<float>(position) + top - scroll;
  // At depth 2 the indent is 28, which puts the disclosure at 36, the icon at 52 and the name at
  // 70.
  const float indent = 14.0F * static_cast<float>(row.depth);
  const bool selected = std::binary_search(selected_rows.begin(), selected_rows.end(), i);
  const bool hot = hovered_row == i || is_focus_row(i);
  const auto override_value = expanded.find(i);
  // Must follow the same rule as step 6 of rebuild, or the chevron would contradict the rows shown
  // below it.
  const bool open = override_value != expanded.end() ? override_value->second : row.expanded;
  const std::string role = fmt::format("left-panel/row/{}", i);

  const NodeId id = row_frame(builder, tree, role, selected);
  move_node(scene, id, 8.0F, y);

  // Leaves get this frame too, but as a plain field part with no chevron and no open state.
  const NodeId disclosure =
      content_detail::part_frame(builder, id, role + "/disclosure", indent + 8.0F, 4.0F, 16.0F, 20.0F, false);
  RoleEntry disclosure_entry =
      RoleEntry::named("Expand layer", row.has_children ? RoleKind::Disclosure : RoleKind::FieldPart);
  if (row.has_children) {
    disclosure_entry.open = tri(open);
    // The two chevrons swap width and height, and their y values differ so that both are centred
    // at 10, the middle of the 20 high frame.
    place_icon(builder, disclosure, role + "/chevron", open ? "chevron-down" : "chevron-right", 0.0F,
               open ? 8.5F : 7.0F, open ? 6.0F : 3.0F, open ? 3.0F : 6.0F, true, resources, icon_cache);
  }
  roles.insert(disclosure, std::move(disclosure_entry));

  const NodeId slot =
      content_detail::part_frame(builder, id, role + "/icon-slot", indent + 24.0F, 9.0F, 10.0F, 10.0F, false);
  const bool diamond = !row.mask && (row.kind == LayerKind::SceneInstance || row.kind == LayerKind::Diamond);
  // The diamond suffix is used for unmasked instances and diamonds only; a masked one is found
  // under "/icon". The flag after the size is false for an unmasked Diamond alone.
  place_icon(builder, slot, role + (diamond ? "/diamond" : "/icon"), std::string(content_detail::icon_name(row)), 0.0F,
             0.0F, 10.0F, 10.0F, row.mask || row.kind != LayerKind::Diamond, resources, icon_cache);

  // A lock occupies 216 to 232, so the name stops at 208 when one is shown. At depth 0 that leaves
  // 166 instead of 190. From depth 14 on the name would start past its end, and the width becomes
  // 0 instead of negative.
  const float name_end = hot || row.locked ? 208.0F : 232.0F;
  const float name_width = std::max(0.0F, name_end - (indent + 42.0F));
  const NodeId name =
      content_detail::part_frame(builder, id, role + "/name", indent + 42.0F, 4.0F, name_width, 20.0F, true);
  builder.text(name, role + "/name/value", 0.0F, 2.0F, 12.0F, clipped_line(row.name, name_width, 12.0F),
               palette.rgb(Token::Foreground));

  const NodeId eye = content_detail::part_frame(builder, id, role + "/eye", 240.0F, 4.0F, 16.0F, 20.0F, false);
  place_icon(builder, eye, role + "/eye/glyph", row.visible ? "eye" : "eye-off", 0.0F, 6.5F, 10.0F, 7.0F, true,
             resources, icon_cache);
  RoleEntry eye_entry = RoleEntry::named("Visible", RoleKind::Button);
  eye_entry.active = tri(row.visible);
  roles.insert(eye, std::move(eye_entry));

  // The same condition as for name_end above; if they differed, the name could run under the lock.
  if (hot || row.locked) {
    const NodeId lock = content_detail::part_frame(builder, id, role + "/lock", 216.0F, 4.0F, 16.0F, 20.0F, false);
    place_icon(builder, lock, role + "/lock/glyph", row.locked ? "lock" : "lock-open", 0.0F, 4.0F, 12.0F, 12.0F,
               true, resources, icon_cache);
    RoleEntry lock_entry = RoleEntry::named("Locked", RoleKind::Button);
    lock_entry.active = tri(row.locked);
    roles.insert(lock, std::move(lock_entry));
  }

  RoleEntry entry = RoleEntry::named(row.name, RoleKind::TreeRow);
  // Left unset for leaves, so that a row without children does not count as closed.
  if (row.has_children) entry.open = tri(open);
  entry.active = tri(selected);
  entry.selected = tri(selected);
  roles.insert(id, std::move(entry));
}

}  // namespace florn::ui::left_panel
