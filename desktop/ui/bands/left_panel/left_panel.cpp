/*
 * Answers what lies at a point in the panel, lays the chrome scene out and shows hover, press and
 * focus on it. Role paths tie the parts together: a target yields a path, role_id turns the path
 * into a node id, and the scene, the roles and the resolved layout are all looked up by that id.
 * Hit tests and bounds read the result of the last layout(), so they describe the panel as it was
 * then. capture_visuals() snapshots the nodes and apply_visuals() puts pointer and focus state on
 * them; for text buttons it records the state in roles and raises needs_layout, and layout() then
 * draws the marks. Scroll offsets are shared between focus handling, which moves them, and
 * catalogue hit tests, which subtract them.
 */
#include "ui/bands/left_panel/left_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/text_field.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::left_panel {

using domain::Frame;
using domain::Node;
using domain::NodeData;
using domain::Paint;
using domain::Text;

namespace panel_detail {

// A label's position is the tab index used in role paths, in Tab targets and in comparisons with
// the model's tab. target_at() and layout() loop to a literal 3, so a change in the number of
// labels has to be made there too.
constexpr std::array<std::string_view, 3> kTabLabels = {"Layers", "Components", "Libraries"};
// layout() places the caret through this path, while text_context() and place_text() use the role
// of the search stop; the two have to stay the same path.
constexpr std::string_view kSearchRole = "left-panel/components/search";

// The right and bottom edges are excluded, so a point on the border between two adjoining boxes
// belongs to just one of them. A missing box counts as a miss.
bool contains(const std::optional<Rect>& box, float x, float y) {
  return box && box->x <= x && x < box->x + box->width && box->y <= y && y < box->y + box->height;
}

const Text* text_node(const domain::Scene& scene, const NodeId& id) { return payload_of<Text>(scene, id); }

// The stop that stands for the component search field.
const CatalogStop* search_stop(const std::vector<CatalogStop>& stops) {
  // The answer points into the vector, so it is good only until the stops are next changed.
  for (const CatalogStop& stop : stops) {
    if (stop.intent.is<Intent::SearchComponents>()) return &stop;
  }
  return nullptr;
}

}  // namespace panel_detail

// ---------------------------------------------------------------------------
// Targets

std::string LeftPanelTarget::role() const {
  switch (kind) {
    case Kind::Row: return fmt::format("left-panel/row/{}", index);
    case Kind::Eye: return fmt::format("left-panel/row/{}/eye", index);
    case Kind::Lock: return fmt::format("left-panel/row/{}/lock", index);
    case Kind::Disclosure: return fmt::format("left-panel/row/{}/disclosure", index);
    case Kind::Scene: return fmt::format("left-panel/scene/{}", index);
    case Kind::Tab: return fmt::format("left-panel/tabs/tab/{}", index);
    case Kind::CatalogStop: return {};
  }
  // Each kind returns above. Leaving out a default label lets the compiler warn when a kind is
  // added without a path; falling through to here would be undefined behaviour.
  std::unreachable();
}

std::optional<std::size_t> LeftPanelTarget::row() const {
  switch (kind) {
    case Kind::Row:
    case Kind::Eye:
    case Kind::Lock:
    case Kind::Disclosure: return index;
    case Kind::Scene:
    case Kind::Tab:
    case Kind::CatalogStop: return std::nullopt;
  }
  std::unreachable();
}

NodeId LeftPanel::target_id(const std::vector<CatalogStop>& stops, const LeftPanelTarget& target) {
  if (target.kind != LeftPanelTarget::Kind::CatalogStop) return role_id(target.role());
  // A stop index kept from an earlier, longer list gets the id of the empty path instead of a read
  // past the end.
  if (target.index >= stops.size()) return role_id("");
  return role_id(stops[target.index].role);
}

// ---------------------------------------------------------------------------
// Creation and derived numbers

LeftPanel::LeftPanel(float height_value)
    : scene(new_chrome_scene("Left panel", kLeftPanelSeed)),
      height(std::isfinite(height_value) && height_value > 0.0F ? height_value : 0.0F) {}

// Clamped so that a panel shorter than the tab strip has no viewport rather than a negative one: a
// height of 30 gives 0, not -11.
float LeftPanel::viewport() const { return std::max(0.0F, height - kTabStripHeight); }

float LeftPanel::first_row_top() const {
  const std::size_t scenes = model ? model->scenes.size() : 0;
  // Measured from the bottom of the tab strip, as the layer scroll offset is. Three scenes put the
  // first row at 141.
  return 51.0F + kScenePitch * static_cast<float>(scenes);
}

std::optional<std::size_t> LeftPanel::visible_position(std::size_t row) const {
  // SIZE_MAX marks a hidden row; an index beyond the table is treated the same way.
  if (row >= position_of_row_.size() || position_of_row_[row] == SIZE_MAX) return std::nullopt;
  return position_of_row_[row];
}

float& LeftPanel::active_catalog_scroll() {
  // Only tab 2 uses the second slot; tab 1 takes the first, and so do the Layers tab and a panel
  // without a model. The reference lets reveal_focus() write the stored offset, and
  // active_catalog_scroll_value() must keep the same mapping.
  const std::size_t tab = model && model->tab == 2 ? 1 : 0;
  return catalog_scroll[tab];
}

float LeftPanel::active_catalog_scroll_value() const {
  const std::size_t tab = model && model->tab == 2 ? 1 : 0;
  return catalog_scroll[tab];
}

// ---------------------------------------------------------------------------
// Tab strip

NodeId LeftPanel::build_tabs(Builder& builder, bool dark, std::uint8_t active_tab) {
  builder.palette = Palette::of(dark);
  const Palette& palette = builder.palette;
  const NodeId panel = builder.bordered_rect(builder.scene.root(), "left-panel", palette.rgb(Token::Sidebar), 0.0F,
                                             0.0F, kPanelWidth, height, false);
  const NodeId strip =
      Builder::placed_frame(builder.scene, builder.roles, panel, "left-panel/tabs", 0.0F, 0.0F, kPanelWidth,
                            kTabStripHeight);
  builder.register_role(strip, "Left panel", RoleKind::TabList);
  for (std::size_t i = 0; i < panel_detail::kTabLabels.size(); ++i) {
    const std::string role = fmt::format("left-panel/tabs/tab/{}", i);
    // The tabs start at 16, about 98.67 and about 181.33, and the last ends at 264, which leaves
    // 16 on the right of the 280 wide panel as well.
    const float x = 16.0F + static_cast<float>(i) * kTabWidth;
    const NodeId tab = Builder::placed_frame(builder.scene, builder.roles, strip, role, x, 0.0F, kTabWidth, 40.0F);
    // The x of 6 is provisional: layout() centres the label once it has a Measure to find the
    // text's width.
    builder.text(tab, role + "/label", 6.0F, 14.0F, 13.0F, std::string(panel_detail::kTabLabels[i]),
                 palette.rgb(Token::Foreground));
    RoleEntry entry = RoleEntry::named(std::string(panel_detail::kTabLabels[i]), RoleKind::TabButton);
    entry.active = tri(i == active_tab);
    builder.roles.insert(tab, std::move(entry));
    // The mark hangs from the strip rather than the tab, so it takes the tab's own x. An
    // active_tab beyond the last label draws no mark.
    if (i == active_tab) {
      builder.bordered_rect(strip, "left-panel/tabs/active-mark", palette.rgb(Token::Foreground), x, 38.0F, kTabWidth,
                            2.0F, false);
    }
  }
  return panel;
}

// ---------------------------------------------------------------------------
// Bounds and hit testing

std::optional<Rect> LeftPanel::bounds_of(const NodeId& id) const {
  // The resolved layout is renewed only by layout(), so the scene is asked first: a node it no
  // longer holds has no bounds, whatever the last layout recorded.
  if (scene.node(id) == nullptr) return std::nullopt;
  return resolved_bounds(scene, resolved, id);
}

std::optional<Rect> LeftPanel::bounds(std::string_view role) const { return bounds_of(role_id(role)); }

std::optional<LeftPanelTarget> LeftPanel::target_at(float x, float y) const {
  using Kind = LeftPanelTarget::Kind;
  if (x < 0.0F || x >= kPanelWidth || y < 0.0F || y >= height) return std::nullopt;
  const auto hits = [&](const LeftPanelTarget& target) { return panel_detail::contains(bounds(target.role()), x, y); };
  // Tabs are tested before the content, so a tab wins over a scrolled row whose box runs beneath
  // it.
  for (std::size_t tab = 0; tab < 3; ++tab) {
    if (hits({Kind::Tab, tab})) return LeftPanelTarget{Kind::Tab, tab};
  }
  // A panel without a model is treated as the Layers tab.
  if (!model || model->tab == 0) {
    for (const std::size_t row : built_rows) {
      const bool children = model && row < model->rows.size() && model->rows[row].has_children;
      // Row comes last because it would otherwise claim points on the smaller controls lying
      // within it.
      for (const Kind kind : {Kind::Eye, Kind::Lock, Kind::Disclosure, Kind::Row}) {
        // Without children there is nothing to unfold, so the point goes on to be tested against
        // the row itself.
        if (kind == Kind::Disclosure && !children) continue;
        if (hits({kind, row})) return LeftPanelTarget{kind, row};
      }
    }
    if (!model) return std::nullopt;
    for (std::size_t k = 0; k < model->scenes.size(); ++k) {
      if (hits({Kind::Scene, k})) return LeftPanelTarget{Kind::Scene, k};
    }
    return std::nullopt;
  }
  // Catalogue content scrolls up beneath the strip, so a point there that hit no tab must not
  // reach a stop hidden behind it.
  if (y < kTabStripHeight) return std::nullopt;
  const float shift = active_catalog_scroll_value();
  for (std::size_t j = 0; j < stops.size(); ++j) {
    const CatalogStop& stop = stops[j];
    // Stop positions ignore scrolling, so the shift is taken off first: a stop at 200, 40 high and
    // scrolled by 150, covers 50 up to but not including 90. This rejects most stops before their
    // bounds are looked up; a stop that was not built passes at most this test, as it has no
    // bounds.
    if (!(stop.y - shift <= y && y < stop.y - shift + stop.height)) continue;
    if (panel_detail::contains(bounds(stop.role), x, y)) return LeftPanelTarget{Kind::CatalogStop, j};
  }
  return std::nullopt;
}

void LeftPanel::reveal_focus() {
  if (!model || !focus) return;
  // Scrolls by the least amount that shows a row's full pitch, with top in layer content
  // coordinates. In a viewport of 559 with scroll 0, a row at 700 ends at 728, so scroll becomes
  // 169; a row above the view is brought to its top edge.
  const auto keep = [&](float top) {
    if (scroll > top) {
      scroll = top;
    } else if (scroll + viewport() < top + kRowPitch) {
      scroll = top + kRowPitch - viewport();
    }
  };
  if (const auto row = focus->row()) {
    const auto position = visible_position(*row);
    // A row hidden in the tree has no place to scroll to, so the offset stays as it is.
    if (!position) return;
    keep(first_row_top() + kRowPitch * static_cast<float>(*position));
    return;
  }
  switch (focus->kind) {
    case LeftPanelTarget::Kind::Scene: keep(kSceneHeaderHeight + kScenePitch * static_cast<float>(focus->index)); return;
    case LeftPanelTarget::Kind::CatalogStop: {
      if (focus->index >= stops.size()) return;
      const CatalogStop& stop = stops[focus->index];
      // Stop positions count from the panel's top edge, not from below the strip, so the visible
      // range runs from 41 + shift to height + shift. With a height of 600, a stop at 700 that is
      // 40 high moves a shift of 0 to 140.
      float& shift = active_catalog_scroll();
      if (stop.y < kTabStripHeight + shift) {
        shift = stop.y - kTabStripHeight;
      } else if (stop.y + stop.height > shift + height) {
        shift = stop.y + stop.height - height;
      }
      return;
    }
    // Tabs do not scroll, and the row kinds have already returned above.
    case LeftPanelTarget::Kind::Tab:
    case LeftPanelTarget::Kind::Row:
    case LeftPanelTarget::Kind::Eye:
    case LeftPanelTarget::Kind::Lock:
    case LeftPanelTarget::Kind::Disclosure: return;
  }
  std::unreachable();
}

// ---------------------------------------------------------------------------
// Text fields

std::optional<bool> LeftPanel::text_context(float x, float y) const {
  std::string field;
  // A rename takes precedence over the search field. place_text() chooses in the same order, so
  // both speak of the same field.
  if (rename) {
    field = fmt::format("left-panel/row/{}/rename", rename->row);
  } else if (search_focused) {
    const CatalogStop* stop = panel_detail::search_stop(stops);
    if (stop == nullptr) return std::nullopt;
    field = stop->role;
  } else {
    return std::nullopt;
  }
  if (!panel_detail::contains(bounds(field), x, y) || !session) return std::nullopt;
  return session->can_copy();
}

bool LeftPanel::place_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure) {
  std::string field;
  if (rename) {
    field = fmt::format("left-panel/row/{}/rename", rename->row);
  } else if (search_focused) {
    const CatalogStop* stop = panel_detail::search_stop(stops);
    if (stop == nullptr) return false;
    field = stop->role;
  } else {
    return false;
  }
  const std::string value_role = field + "/value";
  const auto value_box = bounds(value_role);
  // A missing box fails contains(), so value_box can be dereferenced below.
  if (!panel_detail::contains(bounds(field), x, y) || !panel_detail::contains(value_box, x, y)) return false;
  const Text* text = panel_detail::text_node(scene, role_id(value_role));
  if (text == nullptr || text->spans.empty() || !session) return false;
  // The hit index is found from the distance to the text's own left edge, not the panel's.
  const std::size_t index = TextField::hit_index(text->content(), text->spans.front(), measure, false, x - value_box->x);
  session->place_caret(index, extend, word);
  // The session has the new caret, but the drawn caret and selection stay put until
  // place_field_marks() runs again.
  needs_rebuild = true;
  return true;
}

// ---------------------------------------------------------------------------
// Layout

void LeftPanel::place_field_marks(std::string_view field, float x_offset, float y, bool measure_session_text,
                                  domain::layout::Measure& measure) {
  const std::string path(field);
  const Text* value = panel_detail::text_node(scene, role_id(path + "/value"));
  if (value == nullptr || value->spans.empty() || !session) return;
  // Caret and selection are indexes into the session's text. When the node's content is measured
  // instead, it has to match that text or the marks land at the wrong character.
  const std::string text = measure_session_text ? session->text() : value->content();
  // One style is used for the whole width, that of the first span, which is why a value without
  // spans was turned away above.
  const domain::TextSpan style = value->spans.front();
  const auto width_to = [&](std::size_t index) { return TextField::prefix_width(text, style, measure, index); };
  const auto [start, end] = session->selection();
  const float caret_x = width_to(session->caret());
  const float start_x = width_to(start);
  const float end_x = width_to(end);
  const NodeId caret = role_id(path + "/caret");
  const NodeId selection = role_id(path + "/selection");
  (void)domain::set_size(scene, caret, base::Vec2{1.0F, 16.0F});
  // Widths are relative to the start of the text; x_offset carries them into the field. In the
  // search field, a caret after 40 units of text lands at 68.5.
  move_node(scene, caret, caret_x + x_offset, y);
  (void)domain::set_visible(scene, caret, true);
  (void)domain::set_size(scene, selection, base::Vec2{std::max(end_x - start_x, 0.0F), 16.0F});
  move_node(scene, selection, start_x + x_offset, y);
  (void)domain::set_visible(scene, selection, start != end);
}

std::vector<FeedbackTarget> LeftPanel::feedback_targets() const {
  std::vector<FeedbackTarget> targets;
  for (const CatalogStop& stop : stops) {
    const NodeId id = role_id(stop.role);
    // Only stops that are themselves text nodes get drawn feedback. Stops scrolled out of view may
    // have no node and drop out here too.
    if (panel_detail::text_node(scene, id) == nullptr) continue;
    const RoleEntry* entry = roles.get(id);
    if (entry == nullptr) continue;
    const auto box = bounds_of(id);
    if (!box) continue;
    targets.push_back(FeedbackTarget{id, box->width, box->height, entry->hovered, entry->pressed, entry->focused});
  }
  return targets;
}

bool LeftPanel::draw_feedback() {
  const Palette palette = Palette::of(model && model->dark);
  bool changed = false;
  // The targets are a finished list of copies, so the loop can remove and insert nodes freely.
  for (const FeedbackTarget& target : feedback_targets()) {
    const Node* node = scene.node(target.id);
    if (node == nullptr || !node->parent) continue;
    const NodeId parent = *node->parent;
    const std::string role = node->name + "/feedback";
    const NodeId id = role_id(role);
    Frame frame = Frame::with_size(target.width, target.height);
    frame.fill.clear();
    // Pressed outranks hovered, so a held button shows the full muted fill rather than the
    // half-strength one.
    if (target.pressed) {
      frame.fill = {palette.solid(Token::Muted, 1.0F)};
    } else if (target.hovered) {
      frame.fill = {palette.solid(Token::Muted, 0.5F)};
    }
    if (target.focused) frame.strokes = {domain::Stroke::solid(palette.rgba(Token::Foreground), 1.0F)};
    Node feedback = chrome_node(role, NodeData{frame});
    // The feedback shares the text's parent, so copying its transform puts the two at the same
    // place. It is read before the scene is changed, and node is not used after that.
    feedback.transform = node->transform;
    // The id is the same on each layout, so the previous feedback node has to go before its
    // replacement is inserted.
    if (scene.node(id) != nullptr) (void)scene.remove(id);
    // Child index 0 puts the fill behind the text.
    auto inserted = scene.insert(parent, std::move(feedback), 0);
    if (!inserted) chrome_fault(fmt::format("invalid chrome widget {}: {}", role, inserted.error().message()));
    roles.insert(id, RoleEntry::named("Text action feedback", RoleKind::FieldPart));
    changed = true;
  }

  constexpr std::string_view kOutline = "left-panel/catalog/focus-outline";
  const NodeId outline = role_id(kOutline);
  // The old outline is dropped whatever the focus is now, so none remains when focus leaves the
  // catalogue. The removal counts as a change, since the layout still contains the node.
  if (scene.node(outline) != nullptr) {
    (void)scene.remove(outline);
    changed = true;
  }
  roles.remove(outline);
  if (focus && focus->kind == LeftPanelTarget::Kind::CatalogStop && focus->index < stops.size()) {
    const auto box = bounds(stops[focus->index].role);
    const NodeId catalog = role_id("left-panel/catalog");
    if (box && scene.node(catalog) != nullptr) {
      Frame frame = Frame::with_size(box->width, box->height);
      frame.fill.clear();
      frame.strokes = {domain::Stroke::solid(palette.rgba(Token::Foreground), 1.0F)};
      Node ring = chrome_node(kOutline, NodeData{frame});
      // Bounds are in panel coordinates while the ring is a child of the catalogue frame, so the
      // strip's height comes off: a y of 141 becomes 100.
      ring.transform.translation = base::Vec3{box->x, box->y - kTabStripHeight, 0.0F};
      // The largest index asks for the end of the child list, which puts the ring in front of the
      // content.
      auto inserted = scene.insert(catalog, std::move(ring), UINT64_MAX);
      if (!inserted) chrome_fault(fmt::format("invalid chrome widget {}: {}", kOutline, inserted.error().message()));
      roles.insert(outline, RoleEntry::named("Focus outline", RoleKind::FieldPart));
      changed = true;
    }
  }
  return changed;
}

const domain::layout::Resolved& LeftPanel::layout(domain::layout::Measure& measure) {
  if (!needs_layout) return resolved;
  if (model) {
    for (std::size_t i = 0; i < 3; ++i) {
      const NodeId label = role_id(fmt::format("left-panel/tabs/tab/{}/label", i));
      const Text* text = panel_detail::text_node(scene, label);
      if (text == nullptr) continue;
      const float width = measure.text(*text, false, 0.0F).width;
      // A label 40 wide is moved to about 21.33 within its tab.
      move_node(scene, label, (kTabWidth - width) * 0.5F, 14.0F);
    }
  }
  // Carets and labels are moved before resolving so that the resolved layout already includes
  // them.
  if (search_focused && session) place_field_marks(panel_detail::kSearchRole, 28.5F, 6.0F, true, measure);
  if (rename && session) {
    place_field_marks(fmt::format("left-panel/row/{}/rename", rename->row), 0.0F, 3.0F, false, measure);
  }
  resolved = domain::layout::resolve(scene, measure);
  // Feedback is sized from the bounds of the first pass, so it cannot be drawn earlier; the nodes
  // it adds or removes then need a second pass, which is skipped when nothing changed.
  if (draw_feedback()) resolved = domain::layout::resolve(scene, measure);
  needs_layout = false;
  return resolved;
}

// ---------------------------------------------------------------------------
// Visual states

void LeftPanel::capture_visuals() {
  visuals.clear();
  for (const auto& [id, entry] : roles.entries()) {
    // Only the interactive kinds are recorded; icons, field parts and the tab list are passed
    // over.
    switch (entry.kind) {
      case RoleKind::Button:
      case RoleKind::Disclosure:
      case RoleKind::TextField:
      case RoleKind::TabButton:
      case RoleKind::ListRow:
      case RoleKind::TreeRow: break;
      default: continue;
    }
    const Node* node = scene.node(id);
    // Disabled nodes drawn at half opacity get no snapshot, so the loop over visuals in
    // apply_visuals() leaves them as they were built.
    if (entry.disabled && node != nullptr && node->opacity == 0.5F) continue;
    if (auto visual = Visual::capture(scene, id)) visuals.emplace(id, std::move(*visual));
  }
  apply_visuals();
}

void LeftPanel::apply_visuals() {
  const Palette palette = Palette::of(model && model->dark);
  std::optional<NodeId> hovered_id;
  // Hover is worked out afresh from the last pointer position, so it follows content that moved
  // under a resting pointer, as soon as that content has been laid out.
  if (pointer_at) {
    if (const auto target = target_at(pointer_at->x, pointer_at->y)) hovered_id = target_id(stops, *target);
  }
  std::optional<NodeId> pressed_id;
  if (pressed) pressed_id = target_id(stops, pressed->target);
  std::optional<NodeId> focused_id;
  if (focus) focused_id = target_id(stops, *focus);
  std::optional<NodeId> rename_id;
  // No target kind stands for the rename field, so it is matched separately and counted as
  // focused.
  if (rename) rename_id = role_id(fmt::format("left-panel/row/{}/rename", rename->row));

  const Paint muted_glyph = palette.solid(Token::MutedForeground, 1.0F);
  for (const auto& [id, visual] : visuals) {
    VisualState state;
    state.hovered = pointer_at.has_value() && hovered_id == id;
    state.pressed = pressed_id == id;
    state.focused = focused_id == id || rename_id == id;
    Visual::apply(visual, scene, roles, id, palette, state);
    const RoleEntry* entry = roles.get(id);
    if (entry != nullptr && entry->kind == RoleKind::TabButton) {
      // A tab is marked by the line beneath it, so a fill on its frame is removed again. This has
      // to come after Visual::apply.
      if (const Frame* frame = payload_of<Frame>(scene, id); frame != nullptr && !frame->fill.empty()) {
        (void)domain::set_fill(scene, id, {});
      }
    }
    const Node* node = scene.node(id);
    if (node == nullptr || !node->name.starts_with("left-panel/row/")) continue;
    if (!node->name.ends_with("/eye") && !node->name.ends_with("/lock")) continue;
    const NodeId glyph = role_id(node->name + "/glyph");
    const domain::Path* path = payload_of<domain::Path>(scene, glyph);
    if (path == nullptr) continue;
    // Eye and lock glyphs keep the muted colour in every state. An empty fill stays empty, so a
    // glyph drawn only in strokes is not filled in.
    if (!path->fill.empty() && path->fill != std::vector<Paint>{muted_glyph}) {
      (void)domain::set_fill(scene, glyph, {muted_glyph});
    }
    // Edited as a copy, so the scene is written only if a stroke really changed.
    std::vector<domain::Stroke> strokes = path->strokes;
    for (domain::Stroke& stroke : strokes) stroke.paints = {muted_glyph};
    if (strokes != path->strokes) (void)domain::set_strokes(scene, glyph, strokes);
  }

  // Text buttons show their state through nodes that draw_feedback() makes from these role
  // entries, so a change here needs a new layout.
  for (const auto& [id, entry] : roles.entries()) {
    if (entry.kind != RoleKind::Button || panel_detail::text_node(scene, id) == nullptr) continue;
    const bool hover = hovered_id == id;
    const bool press = pressed_id == id;
    const bool focused = focused_id == id;
    // Unchanged entries are skipped, otherwise each pointer move would force a layout.
    if (entry.hovered == hover && entry.pressed == press && entry.focused == focused) continue;
    RoleEntry* mutable_entry = roles.get_mut(id);
    mutable_entry->hovered = hover;
    mutable_entry->pressed = press;
    mutable_entry->focused = focused;
    needs_layout = true;
  }
}

// ---------------------------------------------------------------------------
// Scene rows and icons

std::vector<SceneRow> document_scene_rows(const domain::Document& document,
                                          const std::optional<domain::SceneId>& open_scene) {
  std::vector<SceneRow> rows;
  const std::vector<domain::Scene>& scenes = document.scenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const domain::Scene& item = scenes[i];
    if (document.scene_main_ref(item.id())) continue;
    // The key is the index in the document's list, not in this one: if the second of three scenes
    // is left out, the rows carry 0 and 2.
    rows.push_back(SceneRow{item.name(), static_cast<std::uint64_t>(i), open_scene && *open_scene == item.id(),
                            item.kind() == domain::SceneKind::ThreeD});
  }
  return rows;
}

std::optional<NodeId> place_icon(Builder& builder, const NodeId& parent, std::string_view role,
                                 const std::string& icon, float x, float y, float width, float height, bool muted,
                                 const Resources& resources, IconCache& cache) {
  // The path is held by value, so the scaling and colouring below leave the cached icon alone.
  std::optional<domain::Path> path = cache.get(icon, resources);
  if (!path) return std::nullopt;
  const domain::Bounds box = path->local_bounds().value_or(domain::Bounds{0.0F, 0.0F, 24.0F, 24.0F});
  // A glyph that is a straight vertical or horizontal line has no extent on one axis. The floor
  // avoids dividing by zero, and since each coordinate there equals the minimum, it still maps to
  // 0.
  constexpr float kFloor = 1.1920929e-7F;
  const float sx = width / std::max(box.max_x - box.min_x, kFloor);
  const float sy = height / std::max(box.max_y - box.min_y, kFloor);
  const auto map = [&](base::Vec2& point) {
    // Moves the icon's box to the origin and scales it: with a box from 4 to 20 and a width of 8,
    // sx is 0.5 and x = 12 becomes 4.
    point = base::Vec2{(point.x - box.min_x) * sx, (point.y - box.min_y) * sy};
  };
  for (domain::Subpath& subpath : path->subpaths) {
    map(subpath.start);
    for (domain::Segment& segment : subpath.segments) {
      std::visit(
          [&](auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            // Control points must be mapped along with the end points or the curve changes shape.
            // A new segment kind with control points needs its own branch; only its end point
            // would be scaled otherwise.
            if constexpr (std::is_same_v<K, domain::Segment::Cubic>) {
              map(kind.control1);
              map(kind.control2);
            } else if constexpr (std::is_same_v<K, domain::Segment::Quadratic>) {
              map(kind.control);
            }
            map(kind.to);
          },
          segment.kind);
    }
  }
  const Paint colour = builder.palette.solid(muted ? Token::MutedForeground : Token::Foreground, 1.0F);
  // Only existing fills and strokes are recoloured, so an outline icon stays an outline.
  if (!path->fill.empty()) path->fill = {colour};
  for (domain::Stroke& stroke : path->strokes) {
    stroke.paints = {colour};
    // A stroke has a single width, so uneven scaling uses the smaller factor: at 0.5 by 0.75, a
    // width of 2 becomes 1.
    stroke.width *= std::min(sx, sy);
  }
  const NodeId id = builder.insert(parent, role, NodeData{std::move(*path)});
  // The points now start at the origin, so the node's position alone places the icon in its box.
  move_node(builder.scene, id, x, y);
  builder.register_role(id, icon, RoleKind::Icon);
  return id;
}

NodeId row_frame(Builder& builder, const NodeId& parent, std::string_view role, bool selected) {
  Frame frame = Frame::with_size(264.0F, kRowPitch);
  // An unselected row has no fill, so whatever lies behind it shows through.
  frame.fill.clear();
  frame.strokes.clear();
  if (selected) frame.fill = {builder.palette.solid(Token::Muted, 1.0F)};
  return builder.insert(parent, role, NodeData{frame});
}

}  // namespace florn::ui::left_panel
