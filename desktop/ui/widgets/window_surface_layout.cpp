// WindowSurface: layout passes (anchored texts, middle truncation, unbuilt
// underlines, error placement) and the geometry queries built on them.

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/geometry/path.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/text_fit.hpp"
#include "ui/widgets/text_field.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

using domain::Node;
using domain::Text;

namespace {

domain::Stroke underline_stroke(const Palette& palette) {
  domain::Stroke stroke = domain::Stroke::solid(palette.rgba(Token::MutedForeground), 1.0F);
  stroke.dashes = {2.0F, 2.0F};
  return stroke;
}

}  // namespace

// Returns the stored result while dirty is false, so a change to the scene shows up only if dirty
// was set. Otherwise it resolves up to four times, since later steps need sizes that earlier ones
// produce. The returned reference is to the member that the next pass overwrites.
const domain::layout::Resolved& WindowSurface::layout(domain::layout::Measure& measure) {
  if (!dirty) return resolved;
  // This early resolve is needed only for anchored texts and truncations, which read sizes before
  // the main resolve below.
  if (!truncations.empty() || !anchored.empty()) resolved = domain::layout::resolve(scene, measure);

  std::vector<std::pair<NodeId, base::Vec2>> placed;
  for (const AnchoredText& entry : anchored) {
    const auto text = resolved.get(entry.text);
    const auto anchor = resolved.get(entry.anchor);
    if (!text || !anchor) continue;
    // The text's bottom edge ends up gap above the anchor's bottom: an anchor 300 high, a gap of
    // 72 and a text 30 high give y = 300 - 72 - 30 = 198.
    placed.emplace_back(entry.text, base::Vec2{entry.x, anchor->height - entry.gap - text->height});
  }
  for (const auto& [id, at] : placed) move_node(scene, id, at.x, at.y);

  for (const Truncation& entry : truncations) {
    const auto frame = resolved.get(entry.id);
    // The resolved width wins; max_width serves only when the node has no resolved frame.
    const float limit = frame ? frame->width : entry.max_width;
    const std::vector<std::string_view> chars = collect_chars(entry.full_text);
    // k runs from the full character count down to 0, so the first candidate that fits keeps the
    // most characters. Cutting starts from full_text rather than the shown text, so a widened node
    // gets its characters back. k == 0 is accepted whatever its width, so a very narrow node still
    // gets a text.
    for (std::size_t k = chars.size() + 1; k-- > 0;) {
      const Node* node = scene.node(entry.id);
      const Text* text = node == nullptr ? nullptr : node->data.get_if<Text>();
      if (text == nullptr || text->spans.empty()) break;
      std::string candidate = middle_cut(chars, k);
      if (measure_text_as(*text, candidate, measure) <= limit || k == 0) {
        (void)domain::set_text(scene, entry.id, std::move(candidate));
        break;
      }
    }
  }
  // Resolves again because moved anchors and shortened texts can change the frames that the
  // underlines are drawn from.
  resolved = domain::layout::resolve(scene, measure);

  for (const NodeId& id : unbuilt) {
    const auto frame = resolved.get(id);
    if (!frame) continue;
    // The role is derived from the marked node's id, so a later pass finds the same line and
    // updates it instead of inserting a second one.
    const std::string role = id.to_string() + "/unbuilt-underline";
    const NodeId line = record_role_name(role);
    // The line runs one unit above the bottom edge, in its own coordinates: a box 20 high gives y
    // = 19. The node is then moved to the box's position.
    const std::array<base::Vec2, 2> ends = {base::Vec2{0.0F, frame->height - 1.0F},
                                            base::Vec2{frame->width, frame->height - 1.0F}};
    const domain::Subpath subpath = domain::Subpath::polyline(ends, false);
    if (scene.node(line) != nullptr) {
      (void)domain::set_path_geometry(scene, line, {subpath});
      (void)domain::set_strokes(scene, line, {underline_stroke(palette)});
      move_node(scene, line, frame->x, frame->y);
      continue;
    }
    roles.insert(line, RoleEntry::named(role, RoleKind::Icon));
    domain::Path path;
    path.subpaths = {subpath};
    path.strokes = {underline_stroke(palette)};
    Node node = chrome_node(role, domain::NodeData{std::move(path)});
    node.opacity = 0.5F;
    const Node* marked = scene.node(id);
    // The line becomes a sibling of the marked node, because frame->x and frame->y are relative to
    // that node's parent. A node without a parent gets its line under the root.
    const NodeId parent = marked != nullptr && marked->parent ? *marked->parent : scene.root();
    builder().insert_node(parent, std::move(node), role);
    move_node(scene, line, frame->x, frame->y);
  }
  resolved = domain::layout::resolve(scene, measure);
  // Error placement reads the frames just resolved and may change the scene, so a true result
  // calls for one more resolve before returning.
  if (place_error_texts(scene, roles, resolved)) resolved = domain::layout::resolve(scene, measure);
  dirty = false;
  return resolved;
}

// Adds the offsets of all ancestors to the node's own to get a box in the root's space: a child at
// y -12 in a list at y 50, under a root at 0, gets y 38. If the node or one of its ancestors has
// no resolved frame, there is no result rather than a partial sum.
std::optional<Rect> resolved_bounds(const domain::Scene& scene, const domain::layout::Resolved& resolved,
                                    const NodeId& id) {
  const auto frame = resolved.get(id);
  if (!frame) return std::nullopt;
  float x = frame->origin.x + frame->x;
  float y = frame->origin.y + frame->y;
  const Node* node = scene.node(id);
  std::optional<NodeId> parent = node != nullptr ? node->parent : std::nullopt;
  while (parent) {
    const auto above = resolved.get(*parent);
    if (!above) return std::nullopt;
    x += above->x;
    y += above->y;
    const Node* parent_node = scene.node(*parent);
    parent = parent_node != nullptr ? parent_node->parent : std::nullopt;
  }
  return Rect{x, y, frame->width, frame->height};
}

// Nodes moved since the last resolve still report their old place here.
std::optional<Rect> WindowSurface::bounds_of(const NodeId& id) const { return resolved_bounds(scene, resolved, id); }

// Gives the signed distance by which the focused control sticks out of the container: negative
// past the top, positive past the bottom, zero when it fits or isn't a descendant. In a container
// 100 high, a control at 78 that is 30 high ends at 108 and gives 8. The top is checked first, so
// it wins when both edges stick out.
float WindowSurface::focus_scroll_delta(const NodeId& container) const {
  if (!focused) return 0.0F;
  const auto field = bounds_of(*focused);
  const auto box = bounds_of(container);
  if (!field || !box) return 0.0F;
  const Node* node = scene.node(*focused);
  std::optional<NodeId> walk = node != nullptr ? node->parent : std::nullopt;
  bool inside = false;
  // The walk starts at the parent, so a focused container does not count as lying inside itself.
  while (walk && !inside) {
    inside = *walk == container;
    const Node* above = scene.node(*walk);
    walk = above != nullptr ? above->parent : std::nullopt;
  }
  if (!inside) return 0.0F;
  if (field->y < box->y) return field->y - box->y;
  if (field->y + field->height > box->y + box->height) return (field->y + field->height) - (box->y + box->height);
  return 0.0F;
}

// index is a byte offset into the typed text, while the width is measured on what the value node
// shows. For a masked value the characters before index are counted and turned into bullet bytes,
// three per bullet in UTF-8, so an index after two characters covers 6 bytes.
float WindowSurface::field_prefix_width(const NodeId& value, const TextEditing& editing, bool masked,
                                        std::size_t index, domain::layout::Measure& measure) const {
  const Node* node = scene.node(value);
  const Text* text = node == nullptr ? nullptr : node->data.get_if<Text>();
  if (text == nullptr || text->spans.empty()) return 0.0F;
  const std::string& typed = editing.text();
  // Rounding down to a character boundary keeps substr from splitting a multi-byte character.
  const std::size_t at = base::floor_char_boundary(typed, index);
  std::size_t bytes = at;
  if (masked) bytes = 3 * std::min<std::size_t>(base::char_count(std::string_view(typed).substr(0, at)), 64);
  const std::string shown = text->content();
  return TextField::measure_width(shown.substr(0, std::min(bytes, shown.size())), text->spans.front(), measure);
}

// Updates one field after an edit without a full layout pass, and leaves dirty as it was. If the
// value node is missing or holds no text, it returns before touching the caret or the selection.
void WindowSurface::relayout_text_field(std::string_view role, const TextEditing& editing, bool masked,
                                        domain::layout::Measure& measure) {
  resolved = domain::layout::resolve(scene, measure);
  const std::string path(role);
  const auto field = resolved.get(role_id(path));
  const float width = field ? field->width : 0.0F;
  const float height = field ? field->height : 0.0F;
  const NodeId value = role_id(path + "/value");
  const Node* node = scene.node(value);
  if (node == nullptr || node->data.get_if<Text>() == nullptr) return;
  // The value shows the session's text, a secret as one bullet a character.
  std::string shown = editing.text();
  if (masked) {
    shown.clear();
    for (std::size_t i = base::char_count(editing.text()); i > 0; --i) shown += "\u2022";
  }
  // The new text must be in the scene before the widths below are taken, because
  // field_prefix_width measures the node's content.
  if (node->data.get_if<Text>()->content() != shown) (void)domain::set_text(scene, value, std::move(shown));
  const auto [start, end] = editing.selection();
  const float xs = field_prefix_width(value, editing, masked, start, measure);
  const float xe = field_prefix_width(value, editing, masked, end, measure);
  const float xc = field_prefix_width(value, editing, masked, editing.caret(), measure);
  const float pad = masked ? 10.0F : 12.0F;
  // The text shifts left just far enough to keep the caret inside the padding. With width 200 and
  // pad 12 the room is 176; a caret at 200 gives scroll 24 and value_x -12, so the caret lands at
  // 188, the right inner edge.
  const float scroll = std::max(xc - std::max(width - 2.0F * pad, 0.0F), 0.0F);
  const float value_x = pad - scroll;
  // Centres the 16 high line in the field: a height of 32 gives 8.
  const float value_y = field ? std::max(height - 16.0F, 0.0F) * 0.5F : 0.0F;
  move_node(scene, value, value_x, value_y);
  const NodeId caret = role_id(path + "/caret");
  (void)domain::set_size(scene, caret, base::Vec2{1.0F, 16.0F});
  move_node(scene, caret, xc + value_x, value_y);
  (void)domain::set_visible(scene, caret, true);
  // The selection box uses the same offset as the text and is hidden when start equals end.
  const NodeId selection = role_id(path + "/selection");
  (void)domain::set_size(scene, selection, base::Vec2{std::max(xe - xs, 0.0F), 16.0F});
  move_node(scene, selection, xs + value_x, value_y);
  (void)domain::set_visible(scene, selection, start < end);
}

}  // namespace florn::ui
