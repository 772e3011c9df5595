/*
 * Finds captioned fields in a scene and rewrites those whose texts do not fit side by side. Both
 * entry points first collect the fields, one by walking the tree from the root and the other from
 * a list of changed nodes, and then hand them to `fit`. That measures the texts, shortens the
 * caption if this is enough, and otherwise turns the row into a column and passes the added height
 * to the parent. A second run finds nothing to do: a shortened caption now fits, and a column is
 * no longer recognised as a captioned field.
 */
#include "ui/widgets/field_fit.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/text_fit.hpp"

namespace florn::ui {

namespace {

using domain::Frame;
using domain::Node;
using domain::NodeId;
using domain::Text;

// Room left for rounding in the measured widths.
constexpr float kSlack = 0.01F;

const Text* text_of(const domain::Scene& scene, const NodeId& id) {
  const Node* node = scene.node(id);
  return node == nullptr ? nullptr : node->data.get_if<Text>();
}

// A field laid out by `value_beside_label`: a frame with a row auto layout
// whose caption and right-aligned, ellipsized value sit side by side.
struct Captioned {
  // Ids rather than node pointers, so the entries stay usable while fitting one field edits the
  // scene.
  NodeId field;
  NodeId label;
  NodeId value;
};

// Recognises a field by its shape alone. The horizontal direction matters beyond layout: a field
// grown to two lines is vertical and is therefore passed over from then on.
std::optional<Captioned> captioned(const domain::Scene& scene, const Node& node) {
  const Frame* frame = node.data.get_if<Frame>();
  if (frame == nullptr || !frame->auto_layout || frame->auto_layout->direction != domain::LayoutDirection::Horizontal) {
    return std::nullopt;
  }
  // Parts are named after their field: a frame without both names among its
  // children is no captioned field, and its parts' ids are never derived.
  const auto named = [&](std::string_view part) {
    return std::ranges::any_of(node.children, [&](const NodeId& child) {
      const Node* found = scene.node(child);
      if (found == nullptr) return false;
      const std::string_view name = found->name;
      // For a field "row/field" the label must be named "row/field/label": 9 + 1 + 5 = 15
      // characters. The size is compared first, which keeps the index of the slash in range.
      return name.size() == node.name.size() + 1 + part.size() && name.starts_with(node.name) &&
             name[node.name.size()] == '/' && name.ends_with(part);
    });
  };
  if (!named("label") || !named("value")) return std::nullopt;
  const NodeId label = role_id(node.name + "/label");
  const NodeId value = role_id(node.name + "/value");
  // Matching names do not prove matching ids, so the derived ids must themselves be among the
  // children.
  if (std::ranges::find(node.children, label) == node.children.end() ||
      std::ranges::find(node.children, value) == node.children.end()) {
    return std::nullopt;
  }
  const Text* caption = text_of(scene, label);
  const Text* shown = text_of(scene, value);
  if (caption == nullptr || shown == nullptr || shown->truncate != domain::TextTruncate::Ellipsis ||
      shown->align != domain::TextAlign::Right) {
    return std::nullopt;
  }
  return Captioned{node.id, label, value};
}

// Keeps the caption's whole text as its tooltip before it is shortened.
void shorten_caption(domain::Scene& scene, Roles& roles, const NodeId& label, const std::string& whole,
                     std::string shortened) {
  // An existing tooltip is kept. When a caption that was already shortened is cut again, `whole`
  // is the shortened text, and the tooltip must go on holding the full one.
  if (RoleEntry* entry = roles.get_mut(label); entry != nullptr && !entry->tooltip) entry->tooltip = whole;
  (void)domain::set_text(scene, label, std::move(shortened));
}

// The row holding a grown field grows with it: a row or a free frame to the
// field's new bottom, a column by the height the field gained.
void grow_parent(domain::Scene& scene, const Node& field, float gained) {
  // Works on the direct parent alone, and only if its height is fixed; with another sizing mode
  // nothing is changed.
  if (!field.parent) return;
  const Node* parent = scene.node(*field.parent);
  const Frame* frame = parent == nullptr ? nullptr : parent->data.get_if<Frame>();
  if (frame == nullptr || parent->sizing.height.mode != domain::SizingMode::Fixed) return;
  float height = frame->size.y;
  const bool column = frame->auto_layout && frame->auto_layout->direction == domain::LayoutDirection::Vertical;
  if (column) {
    // In a column the fields add up: one going from 28 to 44 makes the column 16 higher.
    height += gained;
  } else {
    // In a row the fields share the height, so the maximum is taken and two grown fields do not
    // count twice. In a frame without auto layout the field's offset counts: at y 10 the frame
    // must reach 54.
    const float top = frame->auto_layout ? 0.0F : field.transform.translation.y;
    height = std::max(height, top + kTwoLineFieldHeight);
  }
  if (height == frame->size.y) return;
  // Copied out first, so the edits below do not depend on the node pointer.
  const NodeId id = parent->id;
  (void)domain::set_size(scene, id, base::Vec2{frame->size.x, height});
  (void)scene.edit_node(id, [height](Node& n) {
    // Limits move with the size, since an old maximum of 28 would contradict a height of 44. A
    // limit that was not set stays unset.
    if (n.sizing.height.min) n.sizing.height.min = height;
    if (n.sizing.height.max) n.sizing.height.max = height;
  });
}

// Returns whether the scene changed. `parts` must come from `captioned`, because the frame, its
// layout and both texts are used here without a check.
bool fit(domain::Scene& scene, Roles& roles, domain::layout::Measure& measure, const Captioned& parts) {
  const Node* field = scene.node(parts.field);
  const Frame& frame = *field->data.get_if<Frame>();
  const domain::AutoLayout layout = *frame.auto_layout;
  // The width the texts can use: a 116 wide field with 33 of padding leaves 83.
  const float interior = frame.size.x - layout.padding.left - layout.padding.right;
  const Text caption = *text_of(scene, parts.label);
  const Text value = *text_of(scene, parts.value);
  const std::string whole = caption.content();
  const std::string shown = value.content();
  // With either text empty there is nothing to share.
  if (whole.empty() || shown.empty()) return false;
  const float value_width = measure_text_as(value, shown, measure);
  // With 6 per character and a gap of 6, "Weight" beside "Bold" takes 36 + 6 + 24 = 66 and fits in
  // 83; beside "Regular" it takes 84 and does not.
  const auto beside = [&](const std::string& text) {
    return measure_text_as(caption, text, measure) + layout.gap + value_width <= interior + kSlack;
  };
  // The cut comes back empty when not even the first word with its ellipsis fits beside the value;
  // only then does the field grow.
  const std::optional<std::string> one_line = word_cut(whole, beside);
  if (one_line) {
    if (*one_line == whole) return false;
    shorten_caption(scene, roles, parts.label, whole, *one_line);
    return true;
  }

  // Two lines: the caption over the value, which takes the whole width.
  const auto alone = [&](const std::string& text) {
    return measure_text_as(caption, text, measure) <= interior + kSlack;
  };
  // Cut anew from the whole caption, which may keep more words now that the value is out of the
  // way. If its first word alone is too wide, the caption stays whole.
  if (const std::optional<std::string> line = word_cut(whole, alone); line && *line != whole) {
    shorten_caption(scene, roles, parts.label, whole, *line);
  }
  // Taken while the frame still has its old height.
  const float gained = kTwoLineFieldHeight - frame.size.y;
  domain::AutoLayout column = layout;
  column.direction = domain::LayoutDirection::Vertical;
  column.gap = 0.0F;
  column.primary = domain::PrimaryAlign::Start;
  column.cross = domain::CrossAlign::Start;
  (void)domain::set_auto_layout(scene, parts.field, column);
  (void)domain::set_size(scene, parts.field, base::Vec2{frame.size.x, kTwoLineFieldHeight});
  (void)scene.edit_node(parts.field, [](Node& n) {
    if (n.sizing.height.min) n.sizing.height.min = kTwoLineFieldHeight;
    if (n.sizing.height.max) n.sizing.height.max = kTwoLineFieldHeight;
  });
  // Padding wider than the field would make the interior negative.
  const float width = std::max(interior, 0.0F);
  (void)scene.edit_node(parts.value, [width](Node& n) {
    Text* text = n.data.get_if<Text>();
    if (text == nullptr) return;
    text->size.x = width;
    // The text size and the sizing are set to the same width, so layout keeps the value as wide as
    // the interior and its right alignment reaches the edge.
    n.sizing.width = domain::AxisSizing{domain::SizingMode::Fixed, width, width};
  });
  // The parent is left alone when the field was already 44 or higher.
  if (gained > 0.0F) grow_parent(scene, *scene.node(parts.field), gained);
  return true;
}

}  // namespace

bool fit_captioned_fields(domain::Scene& scene, Roles& roles, domain::layout::Measure& measure,
                          const std::optional<domain::NodeId>& editing) {
  // Collected completely before the first edit, so the walk does not run over nodes that are being
  // changed.
  std::vector<Captioned> fields;
  std::vector<NodeId> pending{scene.root()};
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    const Node* node = scene.node(id);
    if (node == nullptr) continue;
    // With no field being edited `editing` is empty, compares unequal to any id, and excludes
    // nothing.
    if (std::optional<Captioned> found = captioned(scene, *node); found && found->field != editing) {
      fields.push_back(*found);
    }
    // Pushed in reverse so the stack yields children in their own order.
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
  bool changed = false;
  // `fit` stands left of the `||`; the other way round, the first change would keep the remaining
  // fields from being fitted.
  for (const Captioned& parts : fields) changed = fit(scene, roles, measure, parts) || changed;
  return changed;
}

bool fit_captioned_fields(domain::Scene& scene, Roles& roles, domain::layout::Measure& measure,
                          const std::optional<domain::NodeId>& editing, const std::vector<domain::NodeId>& changed) {
  std::vector<Captioned> fields;
  const auto consider = [&](const NodeId& id) {
    const Node* node = scene.node(id);
    // A field can be reached through itself, its label and its value; it is taken once.
    if (node == nullptr || std::ranges::find(fields, id, &Captioned::field) != fields.end()) return;
    if (std::optional<Captioned> found = captioned(scene, *node); found && found->field != editing) {
      fields.push_back(*found);
    }
  };
  for (const NodeId& id : changed) {
    consider(id);
    // One level up is enough, since a label or value is a direct child of its field.
    if (const Node* node = scene.node(id); node != nullptr && node->parent) consider(*node->parent);
  }
  bool fitted = false;
  for (const Captioned& parts : fields) fitted = fit(scene, roles, measure, parts) || fitted;
  return fitted;
}

}  // namespace florn::ui
